#include "output/table_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "reading/level_source_default.h"
#include "test_streams.h"

namespace {

constexpr const char* kHeader =
    "; drum, converted from kit/drum.json by Tarnvox.\n"
    "; Designed in mellowDeck, where it can be heard. Do not edit the numbers\n"
    "; here: change the patch and convert it again.\n"
    "\n"
    "#Data\n"
    "\n"
    "drum:\n";

std::string tableOf(const PatchValues& values) {
  FilePtr out = emptyStream();
  writeTable(out.get(), "drum", "kit/drum.json", values, countSetRows(values));
  return contentsOf(out.get());
}

void set(PatchValues& values, const char* name, std::uint8_t value) {
  values.rows[*findMappingByName(name)] = {value, true};
}

TEST(WriteTable, WritesOnlyTheHeaderAndCountForNoRows) {
  EXPECT_EQ(tableOf(PatchValues{}),
            std::string(kHeader) + "  0d0                       ; how many pairs follow\n");
}

TEST(WriteTable, WritesSetRowsInTableOrderAligned) {
  PatchValues values;
  set(values, "voice_gate", 1);
  set(values, "lfo1_rate", 255);
  set(values, "osc0_gain", 64);
  set(values, "filter_type", 7);
  EXPECT_EQ(tableOf(values), std::string(kHeader) +
                                 "  0d4                       ; how many pairs follow\n"
                                 "  0x01 0d64               ; gain\n"
                                 "  0x41 0d7                ; type: 0 low, 1 high, 2 band\n"
                                 "  0x72 0d255              ; rate, in hertz\n"
                                 "  0x51 0d1                ; 0 gated, 1 triggered\n");
}

TEST(WriteTable, MarksOnlyTheDefaultedRow) {
  PatchValues values;
  set(values, "osc1_dutyCycle", 0);
  set(values, "voice_gate", 0);
  applyLevelSourceDefault(values);
  EXPECT_EQ(tableOf(values),
            std::string(kHeader) +
                "  0d3                       ; how many pairs follow\n"
                "  0x12 0d0                ; duty\n"
                "  0x50 0d1                ; what shapes the level, which this patch predates\n"
                "  0x51 0d0                ; 0 gated, 1 triggered\n");
}

}  // namespace
