// The checker's parts on their own: where the JSON reading puts keys and
// values, and the near names behind "did you mean".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/edit_distance.h"
#include "check/json_reading.h"
#include "check/patch_check.h"
#include "params/mapping_table.h"

namespace {

struct Placed {
  std::string rawKey;
  std::size_t keyOffset;
  JsonKind kind;
  std::size_t valueOffset;
};

// Offsets counted by hand, each noted beside its member.
TEST(JsonReading, PutsEveryTopLevelMemberWhereItStands) {
  const std::string text =
      "\xEF\xBB\xBF{\"a\\\"b\": 1e400,\n"       // key at 4, value at 12
      " \"c\\\\\":\"s\\\"t\",\n"                // key at 20, value at 26
      " \"n\": {\"d\": [true]},\n"              // key at 35, value at 40; d is nested
      " \"t\": true, \"f\": false,\n"           // keys at 56 and 67, values at 61 and 72
      " \"z\": null, \"x\": -0.5, \"y\": []}";  // keys at 80, 91, 102; values at 85, 96, 107
  const JsonReading reading = readJson(text);
  ASSERT_TRUE(reading.parsed) << reading.error;
  EXPECT_TRUE(reading.rootIsObject);
  const std::vector<Placed> expected = {
      {"a\\\"b", 4, JsonKind::Number, 12}, {"c\\\\", 20, JsonKind::String, 26},
      {"n", 35, JsonKind::Object, 40},     {"t", 56, JsonKind::True, 61},
      {"f", 67, JsonKind::False, 72},      {"z", 80, JsonKind::Null, 85},
      {"x", 91, JsonKind::Number, 96},     {"y", 102, JsonKind::Array, 107},
  };
  ASSERT_EQ(reading.members.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reading.members[i].rawKey, expected[i].rawKey) << i;
    EXPECT_EQ(reading.members[i].keyOffset, expected[i].keyOffset) << i;
    EXPECT_EQ(reading.members[i].kind, expected[i].kind) << i;
    EXPECT_EQ(reading.members[i].valueOffset, expected[i].valueOffset) << i;
  }
}

TEST(JsonReading, RefusesWhatIsNotJsonWithTheOffsetOfTheFault) {
  struct Case {
    std::string text;
    std::size_t errorOffset;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"{\"a\": 1,}", 8},
      {"{\"a\": 0x10}", 7},
      {"{\"a\": 1} x", 9},
      {"{\"a\": \"\xFF\"}", 7},
      {"{\"a\": 1e400, \"b\": tru}", 21},
      {"{\"a\": \"\\ud800\", \"b\": tru}", 24},
      {std::string("{\"a\": 1}\0", 9), 8},
      {std::string("{\"a\": \"\0\"}", 10), 7},
      {std::string(1001, '[') + std::string(1001, ']'), 1001},
  };
  for (const Case& each : cases) {
    const JsonReading reading = readJson(each.text);
    EXPECT_FALSE(reading.parsed) << each.text;
    EXPECT_EQ(reading.errorOffset, each.errorOffset) << each.text;
    EXPECT_FALSE(reading.error.empty()) << each.text;
  }
}

TEST(JsonReading, NamesANulByteAsTheFault) {
  const JsonReading reading = readJson(std::string("{\"a\": \"\0\"}", 10));
  EXPECT_EQ(reading.errorOffset, 7U);
  EXPECT_EQ(reading.error, "a NUL byte, which JSON does not allow");
}

TEST(JsonReading, TakesARootThatIsNoObject) {
  const JsonReading reading = readJson("\"osc0_gain\"");
  EXPECT_TRUE(reading.parsed);
  EXPECT_FALSE(reading.rootIsObject);
  EXPECT_TRUE(reading.members.empty());
}

TEST(JsonReading, TakesNanAndInfinityAsPythonWritesThem) {
  const JsonReading reading = readJson("{\"a\": NaN, \"b\": -Infinity}");
  ASSERT_TRUE(reading.parsed);
  ASSERT_EQ(reading.members.size(), 2U);
  EXPECT_EQ(reading.members[1].valueOffset, 16U);
}

TEST(EditDistance, CountsTypingSlips) {
  struct Case {
    std::string_view a;
    std::string_view b;
    std::size_t distance;  // with the limit 2, so 3 stands for "more"
  };
  const std::vector<Case> cases = {
      {"osc0_gain", "osc0_gain", 0},
      {"osc0_gian", "osc0_gain", 1},
      {"osc0_gan", "osc0_gain", 1},
      {"osc0_gainn", "osc0_gain", 1},
      {"osc0_gayn", "osc0_gain", 1},
      {"osc_gian", "osc0_gain", 2},
      {"", "ab", 2},
      {"ab", "", 2},
      {"kitten", "sitting", 3},
      {"abcdef", "abc", 3},
      {"ca", "abc", 3},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(editDistance(each.a, each.b, 2), each.distance) << each.a << " " << each.b;
  }
}

TEST(EditDistance, SuggestsTheNearestParameterFirstInTableOrder) {
  EXPECT_EQ(nearestParameter("osc0_gian"), findMappingByName("osc0_gain"));
  EXPECT_EQ(nearestParameter("osc2_gain"), findMappingByName("osc0_gain"));
  EXPECT_EQ(nearestParameter("lfo1_rat"), findMappingByName("lfo1_rate"));
  EXPECT_EQ(nearestParameter("filterCutoff"), findMappingByName("filter_cutoff"));
  EXPECT_EQ(nearestParameter("master_volume"), std::nullopt);
  EXPECT_EQ(nearestParameter("r"), std::nullopt);
  EXPECT_EQ(nearestParameter("osc_gian"), findMappingByName("osc0_gain"));  // two edits
  EXPECT_EQ(nearestParameter("oc_gian"), std::nullopt);                     // three
  // A name is never its own near miss.
  EXPECT_EQ(nearestParameter("osc0_gain"), findMappingByName("osc1_gain"));
}

TEST(LineIndex, CountsLinesByNewlineAndColumnsInBytes) {
  const LineIndex lines("ab\n\ncd\r\n\xC3\xA9x");
  EXPECT_EQ(lines.lineOf(0), 1U);
  EXPECT_EQ(lines.columnOf(2), 3U);  // the newline ends its line
  EXPECT_EQ(lines.lineOf(3), 2U);
  EXPECT_EQ(lines.lineOf(6), 3U);  // the CR is a byte of line 3
  EXPECT_EQ(lines.columnOf(6), 3U);
  EXPECT_EQ(lines.lineOf(10), 4U);
  EXPECT_EQ(lines.columnOf(10), 3U);  // two bytes for the é
}

}  // namespace
