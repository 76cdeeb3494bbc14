/*
 * Checks that applyLevelSourceDefault fills the voice_levelSource row with 1 only when the patch
 * left it unset, and records in defaultedRow that it did so.
 */
#include "reading/level_source_default.h"

#include <gtest/gtest.h>

#include "params/mapping_table.h"

namespace {

// Rows by their names, so that a row added to the table moves nothing here.
std::size_t levelSourceRow() { return *findMappingByName("voice_levelSource"); }
std::size_t gainRow() { return *findMappingByName("osc0_gain"); }

TEST(ApplyLevelSourceDefault, SuppliesOneToAPatchWithoutTheField) {
  PatchValues values;
  values.rows[gainRow()] = {64, true};
  applyLevelSourceDefault(values);
  EXPECT_EQ(values.rows[levelSourceRow()].value, 1);
  EXPECT_TRUE(values.rows[levelSourceRow()].isSet);
  EXPECT_EQ(values.defaultedRow, levelSourceRow());
  // The two are the gain row set above and the defaulted row, which counts as set like one the
  // patch gave.
  EXPECT_EQ(countSetRows(values), 2);
}

// The given 0 shows that isSet, not a nonzero value, marks a row as present.
TEST(ApplyLevelSourceDefault, KeepsAnyValueThePatchGave) {
  for (const int given : {0, 1, 255}) {
    SCOPED_TRACE(given);
    PatchValues values;
    values.rows[levelSourceRow()] = {static_cast<std::uint8_t>(given), true};
    applyLevelSourceDefault(values);
    EXPECT_EQ(values.rows[levelSourceRow()].value, given);
    EXPECT_FALSE(values.defaultedRow.has_value());
    EXPECT_EQ(countSetRows(values), 1);
  }
}

}  // namespace
