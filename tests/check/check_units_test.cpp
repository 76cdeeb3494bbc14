// The checker's parts on their own: where the JSON reading puts keys and
// values, and the near names behind "did you mean".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/edit_distance.h"
#include "check/json_reading.h"
#include "check/patch_check.h"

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
      {"{\"a\": 0x10}", 6},  // at the number that is no JSON
      {"{\"a\": 1} x", 9},
      {"{\"a\": \"\xFF\"}", 7},
      {"{\"a\": 1e400, \"b\": tru}", 21},
      {"{\"a\": \"\\ud800\", \"b\": tru}", 24},
      {std::string("{\"a\": 1}\0", 9), 8},
      {std::string("{\"a\": \"\0\"}", 10), 7},
      {std::string(5001, '[') + std::string(5001, ']'), 5001},
  };
  for (const Case& each : cases) {
    const JsonReading reading = readJson(each.text);
    EXPECT_FALSE(reading.parsed) << each.text;
    EXPECT_EQ(reading.errorOffset, each.errorOffset) << each.text;
    EXPECT_FALSE(reading.error.empty()) << each.text;
  }
}

// Deeper than Python's reader goes, as Node's does.
TEST(JsonReading, TakesFiveThousandLevels) {
  const JsonReading reading = readJson(std::string(5000, '[') + std::string(5000, ']'));
  EXPECT_TRUE(reading.parsed) << reading.error;
}

// A comment or a comma after the last member is no JSON, but the members
// are read all the same, as a lenient reader reads them.
TEST(JsonReading, ReadsPastACommentOrATrailingCommaAndTellsTheFirst) {
  const JsonReading reading = readJson("{\"a\": 1, // x\n \"b\": [2,],\n}");
  EXPECT_TRUE(reading.parsed);
  EXPECT_EQ(reading.errorOffset, 9U);
  EXPECT_EQ(reading.error, "a comment, which JSON does not allow; remove it");
  ASSERT_EQ(reading.members.size(), 2U);
  EXPECT_EQ(reading.members[1].keyOffset, 15U);
  EXPECT_EQ(reading.members[1].kind, JsonKind::Array);
  // Any other fault after it leaves the members as far as the fault.
  const JsonReading cut = readJson("{\"a\": 1, // x\n \"b\": 01}");
  EXPECT_FALSE(cut.parsed);
  EXPECT_EQ(cut.errorOffset, 9U);
}

TEST(JsonReading, NamesANulByteAsTheFault) {
  const JsonReading reading = readJson(std::string("{\"a\": \"\0\"}", 10));
  EXPECT_EQ(reading.errorOffset, 7U);
  EXPECT_EQ(reading.error, "a NUL byte, which JSON does not allow");
}

TEST(JsonReading, TakesARootThatIsNoObject) {
  for (const char* text : {"\"osc0_gain\"", "[1, \"a\", {\"b\": 2}]"}) {
    const JsonReading reading = readJson(text);
    EXPECT_TRUE(reading.parsed) << text;
    EXPECT_FALSE(reading.rootIsObject) << text;
    EXPECT_TRUE(reading.members.empty()) << text;  // an array's elements are no members
  }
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
  EXPECT_EQ(nearestParameter("osc0_gian"), std::optional<std::size_t>{1});
  EXPECT_EQ(nearestParameter("osc2_gain"), std::optional<std::size_t>{1});
  EXPECT_EQ(nearestParameter("lfo1_rat"), std::optional<std::size_t>{46});
  EXPECT_EQ(nearestParameter("filterCutoff"), std::optional<std::size_t>{34});
  EXPECT_EQ(nearestParameter("master_volume"), std::nullopt);
  EXPECT_EQ(nearestParameter("r"), std::nullopt);
  EXPECT_EQ(nearestParameter("osc_gian"), std::optional<std::size_t>{1});  // two edits
  EXPECT_EQ(nearestParameter("oc_gian"), std::nullopt);                    // three
  // A name is never its own near miss.
  EXPECT_EQ(nearestParameter("osc0_gain"), std::optional<std::size_t>{13});
}

TEST(LineIndex, CountsLinesByNewlineAndDisplayColumns) {
  const LineIndex lines(
      "\xEF\xBB\xBF"
      "ab\n\ncd\r\n\xC3\xA9x\n\tx a\tb\n1234567\tc");
  EXPECT_EQ(lines.lineOf(3), 1U);
  EXPECT_EQ(lines.columnOf(3), 1U);  // the byte order mark takes no column
  EXPECT_EQ(lines.columnOf(5), 3U);  // the newline ends its line
  EXPECT_EQ(lines.lineOf(6), 2U);
  EXPECT_EQ(lines.lineOf(9), 3U);  // the CR is a byte of line 3
  EXPECT_EQ(lines.columnOf(9), 3U);
  EXPECT_EQ(lines.lineOf(13), 4U);
  EXPECT_EQ(lines.columnOf(13), 2U);   // the é is one character
  EXPECT_EQ(lines.columnOf(16), 9U);   // a tab at column 1 reaches 9
  EXPECT_EQ(lines.columnOf(20), 17U);  // "x a" then a tab, from column 12 to 17
  EXPECT_EQ(lines.columnOf(30), 9U);   // a tab at column 8 reaches 9
}

TEST(LineIndex, CountsTwoColumnsForAWideCharacter) {
  // 日 and 本 (three bytes each) and 🎹 (four) take two columns, é and
  // ☃ (U+2603, three bytes, not wide) one, and so does a character cut
  // short.
  const std::string text =
      "\xE6\x97\xA5\xE6\x9C\xAC"
      "a\xF0\x9F\x8E\xB9"
      "b\xC3\xA9\xE2\x98\x83"
      "c\xE6\x97"
      "d\xED\x9E\xA3"  // U+D7A3, the last Hangul syllable, wide
      "e";
  const LineIndex lines(text);
  EXPECT_EQ(lines.columnOf(6), 5U);    // a
  EXPECT_EQ(lines.columnOf(11), 8U);   // b
  EXPECT_EQ(lines.columnOf(17), 11U);  // c
  EXPECT_EQ(lines.columnOf(20), 13U);  // d, after a wide character cut short, one
  EXPECT_EQ(lines.columnOf(24), 16U);  // e
}

TEST(LineIndex, CountsColumnsFarIntoALongLine) {
  // Past several of the widths kept every thousand bytes or so, with tabs
  // between them; every 'x' is one column, every tab eight.
  std::string text = "\n";
  for (int i = 0; i < 700; ++i) {
    text += "xxx\t";  // eight columns
  }
  text += "\xC3\xA9y\nab";
  const LineIndex lines(text);
  EXPECT_EQ(lines.columnOf(text.size() - 4), 700U * 8 + 2);  // the y
  EXPECT_EQ(lines.columnOf(1 + 4 * 300 + 3), 300U * 8 + 4);
  // A line that starts after the last width kept.
  EXPECT_EQ(lines.columnOf(text.size() - 1), 2U);
}

}  // namespace
