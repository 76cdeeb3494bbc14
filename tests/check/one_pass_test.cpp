// The checker's structure for time and memory in proportion to the patch:
// one JSON reading that puts numbers beyond a double's range and lone
// surrogate escapes out of the parser's way, the band of the edit table,
// findings handed out in file order, and lines looked up near the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "check/edit_distance.h"
#include "check/json_reading.h"
#include "check/patch_check.h"
#include "params/mapping_table.h"

namespace {

struct Expected {
  std::string rawKey;
  std::string key;  // decoded
  JsonKind kind;
  std::string value;  // the value's text, which stands once in the patch
};

// After each smoothed number and escape, the members still stand where the
// text has them, and the keys read as JSON means them.
TEST(OnePass, KeepsEveryPlaceAfterNumbersBeyondRangeAndLoneSurrogates) {
  const std::string digits(309, '9');
  const std::string text = "{\"a\": 1e400, \"b\": [-1E+400, 1e0400, " + digits +
                           ", 1.5e309, 1e-400], \"c\": {\"d\": 1e999},\n"
                           "\"\\ud800\": \"\\uDBFF x\", \"\\ud801\": \"\\ud83c\\udf39\",\n"
                           "\"\\\\ud800\": \"\\ud800\\u0041\", \"1e400\": -1e400, \"z\": 2}";
  const std::vector<Expected> expected = {
      {"a", "a", JsonKind::Number, "1e400"},
      {"b", "b", JsonKind::Array, "[-1E+400, 1e0400, " + digits + ", 1.5e309, 1e-400]"},
      {"c", "c", JsonKind::Object, "{\"d\": 1e999}"},
      // Half a pair alone becomes a private character of its own, U+E000
      // for D800 and U+E001 for D801, so that the two keys stay apart.
      {"\\ud800", "\xEE\x80\x80", JsonKind::String, "\"\\uDBFF x\""},
      {"\\ud801", "\xEE\x80\x81", JsonKind::String, "\"\\ud83c\\udf39\""},
      // An escaped backslash before "ud800" escapes nothing more.
      {"\\\\ud800", "\\ud800", JsonKind::String, "\"\\ud800\\u0041\""},
      {"1e400", "1e400", JsonKind::Number, "-1e400"},
      {"z", "z", JsonKind::Number, "2"},
  };
  const JsonReading reading = readJson(text);
  ASSERT_TRUE(reading.parsed) << reading.error;
  ASSERT_EQ(reading.members.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const JsonMember& member = reading.members[i];
    const std::size_t key = text.find("\"" + expected[i].rawKey + "\":");
    const std::size_t value = text.find(expected[i].value, key);
    EXPECT_EQ(member.rawKey, expected[i].rawKey) << i;
    EXPECT_EQ(member.key, expected[i].key) << i;
    EXPECT_EQ(member.kind, expected[i].kind) << i;
    EXPECT_EQ(member.keyOffset, key) << i;
    EXPECT_EQ(member.valueOffset, value) << i;
    EXPECT_EQ(member.valueEnd, value + expected[i].value.size()) << i;
  }
}

// A string after a comment that ends in a colon may be a key, and half a
// pair alone in it becomes its private character, as in any key; only a
// value's text may be smoothed otherwise, since nothing reads it.
TEST(OnePass, KeepsKeysAfterACommentThatEndsInAColonApart) {
  const std::string text = "{ // first:\n\"\\ud800\": 1, // second:\n\"\\ud801\": \"\\ud800\"}";
  const JsonReading reading = readJson(text);
  ASSERT_TRUE(reading.parsed) << reading.error;
  ASSERT_EQ(reading.members.size(), 2U);
  EXPECT_EQ(reading.members[0].key, "\xEE\x80\x80");
  EXPECT_EQ(reading.members[1].key, "\xEE\x80\x81");
  EXPECT_EQ(reading.members[1].valueOffset, text.rfind("\"\\ud800\""));
}

// Half a pair alone in a value is smoothed only when its escape is whole:
// one whose last digits are no hex digits, or that the end cuts off, is
// refused at its backslash, as the parser refuses it.
TEST(OnePass, RefusesABrokenEscapeOfHalfAPairInAValue) {
  for (const std::string text : {"{\"a\": \"\\ud8zz\"}", "{\"a\": \"\\ud8", "{\"a\": \"x\\ud80"}) {
    const JsonReading reading = readJson(text);
    EXPECT_FALSE(reading.parsed) << text;
    EXPECT_EQ(reading.errorOffset, text.find('\\')) << text;
  }
}

// A thousand of each in one patch read as fast as one: the reading that
// started again at each took seconds for this many.
TEST(OnePass, ReadsManyOfEachAtOnce) {
  std::string text = "{\"n\": [";
  for (int i = 0; i < 20000; ++i) {
    text += "1e400, ";
  }
  text += "1], \"s\": \"";
  for (int i = 0; i < 20000; ++i) {
    text += "\\ud800";
  }
  text += "\", \"z\": 1}";
  const JsonReading reading = readJson(text);
  ASSERT_TRUE(reading.parsed) << reading.error;
  ASSERT_EQ(reading.members.size(), 3U);
  // The escapes are passed over in blocks: the string still ends at its
  // closing quote.
  EXPECT_EQ(reading.members[1].valueEnd, text.rfind("\", \"z\"") + 1);
  EXPECT_EQ(reading.members[2].keyOffset, text.rfind("\"z\""));
}

// The parser's end of a number and the one reading of where it ends agree;
// where the grammar stops short, it is worked out by hand.
TEST(OnePass, EndsANumberWhereTheParserEndsIt) {
  const std::vector<std::string> numbers = {
      "0",   "-0.5",      "12.5e3",  "1E+400", "-1e-400", "1e0400", std::string(309, '7'),
      "NaN", "-Infinity", "Infinity"};
  for (const std::string& number : numbers) {
    const std::string text = "{\"a\": " + number + "}";
    const JsonReading reading = readJson(text);
    ASSERT_TRUE(reading.parsed) << number << ": " << reading.error;
    ASSERT_EQ(reading.members.size(), 1U) << number;
    EXPECT_EQ(reading.members[0].valueOffset, 6U) << number;
    EXPECT_EQ(reading.members[0].valueEnd, 6 + number.size()) << number;
    EXPECT_EQ(jsonNumberEnd(text, 6), 6 + number.size()) << number;
  }
  struct Cut {
    std::string text;
    std::size_t end;
  };
  for (const Cut& cut : std::vector<Cut>{{"1.", 1},
                                         {"1e", 1},
                                         {"1e+", 1},
                                         {"-", 1},
                                         {"01", 1},
                                         {"1.5.3", 3},
                                         {"0x10", 1},
                                         {"Infinity.0", 8},
                                         {"-Inf,", 4},
                                         {"2,5", 1},
                                         {"NInf", 0},
                                         {"-Infinit", 4}}) {
    EXPECT_EQ(jsonNumberEnd(cut.text, 0), cut.end) << cut.text;
  }
}

// The whole table, as the definition has it: the edits of a prefix of `a`
// into a prefix of `b`, a swap of neighbours counting one.
std::size_t fullDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) {
    for (std::size_t j = 0; j <= b.size(); ++j) {
      if (i == 0 || j == 0) {
        d[i][j] = i + j;
        continue;
      }
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

TEST(OnePass, TheBandOfTheEditTableGivesWhatTheWholeTableGives) {
  // Every word of up to four letters of three: word n of each length spells
  // n in base 3.
  std::vector<std::string> words;
  for (std::size_t length = 0, count = 1; length <= 4; ++length, count *= 3) {
    for (std::size_t n = 0; n < count; ++n) {
      std::string word;
      for (std::size_t digit = 0, rest = n; digit < length; ++digit, rest /= 3) {
        word += "abc"[rest % 3];
      }
      words.push_back(word);
    }
  }
  for (const std::string& a : words) {
    for (const std::string& b : words) {
      const std::size_t full = fullDistance(a, b);
      for (std::size_t limit = 0; limit <= 3; ++limit) {
        EXPECT_EQ(editDistance(a, b, limit), std::min(full, limit + 1))
            << a << " " << b << " " << limit;
      }
    }
  }
  // Two letters changed, so four bytes that the key and the name do not
  // share: still near.
  EXPECT_EQ(nearestParameter("osc0_gxyn"), findMappingByName("osc0_gain"));
}

// Each finding goes to the sink once, in file order, none kept; at one
// place the converter's line comes before the member.
TEST(OnePass, HandsOutFindingsInFileOrderAndKeepsNone) {
  const std::string text =
      "{\n"
      "  \"wobble\": 1,\n"
      "  \"wobble\": 2,\n"
      "  \"osc0_gain\": 9,\n"
      "  \"presets\": {\n"
      "    \"osc1_gain\": 1\n"
      "  },\n"
      "  \"voice_levelSource\": 1\n"
      "}\n";
  struct Seen {
    std::size_t line;
    Severity severity;
    std::size_t notes;
  };
  std::vector<Seen> seen;
  PatchCheck check;
  checkPatch(text, check, [&seen](const PatchCheck& checked, const Finding& finding) {
    seen.push_back(
        {checked.lines.lineOf(finding.main.offset), finding.main.severity, finding.notes.size()});
  });
  EXPECT_TRUE(check.findings.empty());
  const std::vector<Seen> expected = {
      {2, Severity::Error, 0},    // unknown field 'wobble'
      {3, Severity::Error, 0},    // unknown field 'wobble'
      {3, Severity::Warning, 1},  // 'wobble' comes again, and where it was
      {4, Severity::Warning, 0},  // 9 lies outside 0 to 4
      {6, Severity::Warning, 1},  // osc1_gain from inside a nested value, and --fix
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].line, expected[i].line) << i;
    EXPECT_EQ(seen[i].severity, expected[i].severity) << i;
    EXPECT_EQ(seen[i].notes, expected[i].notes) << i;
  }
}

// Past 65,535 members the table of keys holds wider indices: a key that
// comes again that far down is found, and said to stand where it stood.
TEST(OnePass, FindsAKeyThatComesAgainPastSixtyFiveThousandMembers) {
  std::string text = "{\n";
  for (int member = 0; member < 70000; ++member) {
    text += member == 66000 ? "  \"osc0_gain\": 1,\n"
                            : "  \"k" + std::to_string(member) + "\": \"x\",\n";
  }
  text += "  \"osc0_gain\": 2\n}\n";
  const PatchCheck check = checkPatch(text);
  std::vector<std::size_t> lines;
  for (const Finding& finding : check.findings) {
    if (finding.main.rule == Rule::Duplicate) {
      lines.push_back(check.lines.lineOf(finding.main.offset));
      std::transform(finding.notes.begin(), finding.notes.end(), std::back_inserter(lines),
                     [&check](const Diagnostic& note) { return check.lines.lineOf(note.offset); });
    }
  }
  // The brace stands on line 1, member n on line n + 2.
  EXPECT_EQ(lines, (std::vector<std::size_t>{70002, 66002}));
}

// Lines looked up in order, out of order, and at their first bytes.
TEST(OnePass, FindsLinesInAnyOrder) {
  const LineIndex lines("ab\ncd\n\nef");
  struct Case {
    std::size_t offset;
    std::size_t line;
  };
  for (const Case each : std::vector<Case>{
           {0, 1}, {2, 1}, {3, 2}, {6, 3}, {7, 4}, {9, 4}, {3, 2}, {0, 1}, {7, 4}, {5, 2}}) {
    EXPECT_EQ(lines.lineOf(each.offset), each.line) << each.offset;
  }
}

}  // namespace
