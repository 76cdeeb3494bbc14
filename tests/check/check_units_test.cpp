// The checker's parts on their own: where the JSON reading puts keys and
// values, the near names behind "did you mean", and where a number past
// its range starts to be reported; and the listing's line numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/edit_distance.h"
#include "check/json_reading.h"
#include "check/line_number_text.h"
#include "check/patch_check.h"
#include "params/mapping_table.h"
#include "params/scaling.h"

namespace {

// What one top-level member should read as. The raw key is the text between the quotes with its
// escapes left as written, and both offsets count bytes from the start of the text, with a key's
// or string's offset at its opening quote.
struct Placed {
  std::string rawKey;
  std::size_t keyOffset;
  JsonKind kind;
  std::size_t valueOffset;
};

// Offsets counted by hand, each noted beside its member.
TEST(JsonReading, PutsEveryTopLevelMemberWhereItStands) {
  // The byte order mark counts: it fills bytes 0 to 2 and the brace is byte 3, so the first key
  // stands at 4. Its six raw bytes, the colon and the space then put the value at 12.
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
  // Stops the test on a wrong count, since the loop indexes both lists together. A nested d listed
  // as a member would fail here.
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
      // The last letter of true or false is no exponent's, however many
      // digits follow it: the fault is at the first.
      {"{\"a\": true400}", 10},
      {"{\"a\": [false+1234]}", 12},
      // A word that only the parser takes for a number is refused at its
      // start; one cut short, at the letter missing.
      {"{\"a\": NInf}", 6},
      {"{\"a\": Infinit}", 13},
      // A fraction cut short, after an integer part too long for a double.
      {"{\"a\": " + std::string(309, '9') + ".x}", 6},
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

// A patch that ends in a number ends there, whatever the bytes beyond it
// hold: here, the brace that would close the object.
TEST(JsonReading, ReadsNothingPastTheEndOfThePatch) {
  const std::string bytes = "{\"a\": 12}";
  const JsonReading reading = readJson(std::string_view(bytes).substr(0, bytes.size() - 1));
  EXPECT_FALSE(reading.parsed);
  EXPECT_EQ(reading.errorOffset, bytes.size() - 1);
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
  // Guards the index below. The second value's offset, 16, is that of its minus sign.
  ASSERT_EQ(reading.members.size(), 2U);
  EXPECT_EQ(reading.members[1].valueOffset, 16U);
}

TEST(EditDistance, CountsTypingSlips) {
  struct Case {
    std::string_view a;
    std::string_view b;
    std::size_t distance;  // with the limit 2, so 3 stands for "more"
  };
  // Swapping two neighbours is one edit, so osc_gian needs two: the missing 0 and the swap. For ca
  // and abc, two would do only if a letter could be put between the swapped pair; the expected 3
  // rules that out.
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

TEST(LineIndex, CountsOnFromTheColumnAskedLast) {
  // Asked in file order, as the reports ask, along one line of 700 "xxx\t"
  // past several widths kept, then once more at every 500th byte after a
  // look back at the line's start, as a note that points back makes the
  // reports do; on the next line, from its own start.
  std::string text = "\n";
  for (int i = 0; i < 700; ++i) {
    text += "xxx\t";
  }
  text += "\nab";
  const LineIndex lines(text);
  const auto column = [](std::size_t byte) { return byte / 4 * 8 + byte % 4 + 1; };
  for (std::size_t byte = 0; byte < std::size_t{700} * 4; ++byte) {
    ASSERT_EQ(lines.columnOf(1 + byte), column(byte)) << "at byte " << byte;
  }
  for (std::size_t byte = 0; byte < std::size_t{700} * 4; byte += 500) {
    ASSERT_EQ(lines.columnOf(1), 1U);
    ASSERT_EQ(lines.columnOf(1 + byte), column(byte)) << "at byte " << byte;
  }
  EXPECT_EQ(lines.columnOf(text.size() - 1), 2U);
}

// Counted up from a start, each number as std::to_string writes it: past
// every carry up to 120,000, into the seventh digit and the eighth, into
// the ninth, where the count leaves its word, and on from a number far
// beyond, that a 32-bit std::size_t still holds.
TEST(LineNumberText, WritesEachNumberCountedUp) {
  const auto written = [](const LineNumberText& number) {
    std::array<char, LineNumberText::kMostBytes> room{};
    return std::string(room.data(), number.put(room.data()));
  };
  for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{1, 120000},
                                    {999990, 1000010},
                                    {9999990, 10000010},
                                    {99999990, 100000010},
                                    {4294967200, 4294967210}}) {
    LineNumberText number(first);
    for (std::size_t expected = first; expected <= last; ++expected, number.next()) {
      ASSERT_EQ(number.value(), expected);
      ASSERT_EQ(written(number), std::to_string(expected));
    }
  }
}

// Doubles in their order, as whole numbers one apart from each neighbour:
// the bisection below halves the doubles between two numbers, not the
// distance.
std::int64_t ordinalOf(double x) {
  std::int64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
}

double doubleOf(std::int64_t ordinal) {
  const std::uint64_t bits = ordinal < 0 ? static_cast<std::uint64_t>(-ordinal) | (1ULL << 63U)
                                         : static_cast<std::uint64_t>(ordinal);
  double x = 0.0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Whether the checker reports `number` for `key` in the class `rule`.
bool warnsOf(std::string_view key, double number, Rule rule) {
  char patch[128];  // NOLINT(modernize-avoid-c-arrays): snprintf's buffer
  std::snprintf(patch, sizeof patch, "{\n  \"%.*s\": %.17g,\n  \"voice_levelSource\": 1\n}\n",
                static_cast<int>(key.size()), key.data(), number);
  const PatchCheck check = checkPatch(patch);
  return std::any_of(check.findings.begin(), check.findings.end(),
                     [rule](const Finding& finding) { return finding.main.rule == rule; });
}

bool warnsOfRange(std::string_view key, double number) { return warnsOf(key, number, Rule::Range); }

// The first double from `inside` towards `outside` that the checker warns
// of, where `inside` gives no warning and `outside` one.
double firstWarned(std::string_view key, double inside, double outside) {
  std::int64_t quiet = ordinalOf(inside);
  std::int64_t loud = ordinalOf(outside);
  // Neighbours tested by a step, and halved apart, as the two may lie on
  // both sides of zero, where their difference would overflow.
  while (quiet + 1 != loud && loud + 1 != quiet) {
    const std::int64_t middle = quiet / 2 + loud / 2 + (quiet % 2 + loud % 2) / 2;
    (warnsOfRange(key, doubleOf(middle)) ? loud : quiet) = middle;
  }
  return doubleOf(loud);
}

// On every law with a range, on both sides: just past a bound the device
// gets what the number means, and the checker is silent; the warning starts
// at the first number that the law, with nothing to hold it to the bytes,
// rounds half a byte or more beyond the bound's own number, where the
// saturation starts to change the byte. Where that lies is worked out from
// each law's formula on its own, in long double.
TEST(RangeWarning, StartsWhereTheSaturationChangesTheByte) {
  struct Side {
    ScaleKind kind;
    bool upper;
    long double where;  // the law's formula solved for the half byte past the bound
  };
  // The first row of each law.
  const auto row = [](ScaleKind kind) -> const MappingRow& {
    return *std::find_if(mappings.begin(), mappings.end(),
                         [kind](const MappingRow& each) { return each.kind == kind; });
  };
  const long double kCutoffSpan = 20000.0L / 20.0L;  // the first logarithmic row's
  const std::vector<Side> sides = {
      {ScaleKind::Direct, true, 255.5L},
      {ScaleKind::Direct, false, -0.5L},
      {ScaleKind::Linear, true, 4.0L * 255.5L / 255.0L},  // osc0_gain, 0 to 4
      {ScaleKind::Linear, false, -4.0L * 0.5L / 255.0L},
      {ScaleKind::SquareRoot, true, 4.0L * (255.5L / 255.0L) * (255.5L / 255.0L)},
      {ScaleKind::Logarithmic, true, 20.0L * std::pow(kCutoffSpan, 255.5L / 255.0L)},
      {ScaleKind::Logarithmic, false, 20.0L * std::pow(kCutoffSpan, -0.5L / 255.0L)},
      // osc0_detune, whose upper bound 1200 itself gives 256
      {ScaleKind::Bipolar, true, 1200.0L * 128.5L / 128.0L},
      {ScaleKind::Bipolar, false, -1200.0L * 128.5L / 128.0L},
      {ScaleKind::Offset, true, 127.5L},
      {ScaleKind::Offset, false, -128.5L},
  };
  for (const Side& side : sides) {
    const MappingRow& mapping = row(side.kind);
    const auto range = scaleRange(mapping.kind, mapping.low, mapping.high);
    ASSERT_TRUE(range);
    const double bound = side.upper ? range->highest : range->lowest;
    const double far = side.upper ? 2.0 * range->highest + 1000.0 : 2.0 * range->lowest - 1000.0;
    SCOPED_TRACE(std::string(mapping.name) + (side.upper ? " above " : " below ") +
                 std::to_string(bound));
    ASSERT_FALSE(warnsOfRange(mapping.name, bound));
    ASSERT_TRUE(warnsOfRange(mapping.name, far));
    const double first = firstWarned(mapping.name, bound, far);
    const double before = doubleOf(ordinalOf(first) + (side.upper ? -1 : 1));
    EXPECT_NEAR(static_cast<double>((first - side.where) / side.where), 0.0, 1e-12) << first;
    // The law's own number crosses the half byte between the two.
    const double half =
        lawValue(mapping.kind, mapping.low, mapping.high, bound) + (side.upper ? 0.5 : -0.5);
    const double atFirst = lawValue(mapping.kind, mapping.low, mapping.high, first);
    const double atBefore = lawValue(mapping.kind, mapping.low, mapping.high, before);
    EXPECT_TRUE(side.upper ? atFirst >= half && atBefore < half
                           : atFirst <= half && atBefore > half)
        << atBefore << " " << atFirst;
    // The device gets the bound's byte on both sides of the start.
    const int boundByte = scaleValue(mapping.kind, mapping.low, mapping.high, bound);
    EXPECT_EQ(scaleValue(mapping.kind, mapping.low, mapping.high, first), boundByte);
    EXPECT_EQ(scaleValue(mapping.kind, mapping.low, mapping.high, before), boundByte);
  }
}

// Below zero a square root has no value, so a number there warns once its
// quotient by the bound is not zero; a flag has no range, and no number
// warns. A NaN or an infinity, which no law scales, is a class of its own
// rather than a number past the range, on a flag too.
TEST(RangeWarning, HasNoRoomBelowASquareRootAndNoneOnAFlag) {
  EXPECT_FALSE(warnsOfRange("ampEnv_attack", -0.0));
  EXPECT_FALSE(warnsOfRange("ampEnv_attack", -std::numeric_limits<double>::denorm_min()));
  EXPECT_TRUE(warnsOfRange("ampEnv_attack", -1e-300));
  for (const double number : {7.0, -1e300, std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(warnsOfRange("osc0_active", number)) << number;
    EXPECT_FALSE(warnsOf("osc0_active", number, Rule::NonFinite)) << number;
  }
  for (const double number :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(warnsOfRange("osc0_gain", number)) << number;
    EXPECT_TRUE(warnsOf("osc0_gain", number, Rule::NonFinite)) << number;
  }
}

}  // namespace
