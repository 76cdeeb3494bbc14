// What the reader takes from patch text: which rows it sets to what, and
// which unknown fields it reports.
#include "reading/patch_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "reading/line_reader.h"
#include "test_streams.h"

namespace {

using SetRows = std::vector<std::pair<std::string, int>>;

struct ReadResult {
  SetRows rows;  // name and device byte of every set row, in table order
  std::string messages;
  long long unknownFields = 0;
};

ReadResult readOnce(const std::string& text, const char* patchPath) {
  FilePtr patch = streamOf(text);
  FilePtr messages = emptyStream();
  PatchValues values;
  ReadResult result;
  result.unknownFields = readPatch(patch.get(), patchPath, values, messages.get());
  result.messages = contentsOf(messages.get());
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    if (values.rows[position].isSet) {
      result.rows.emplace_back(mappings[position].name, values.rows[position].value);
    }
  }
  EXPECT_FALSE(values.defaultedRow.has_value());
  return result;
}

// Reads the text as it is, and again with blanks after it: with that much
// to follow, the reader takes its quick way to each line, which must give
// the same.
ReadResult readText(const std::string& text, const char* patchPath = "p.json") {
  ReadResult result = readOnce(text, patchPath);
  const ReadResult followed =
      readOnce(text + "\n" + std::string(kMaxScanChars + 64, ' '), patchPath);
  EXPECT_EQ(followed.rows, result.rows);
  EXPECT_EQ(followed.messages, result.messages);
  EXPECT_EQ(followed.unknownFields, result.unknownFields);
  return result;
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

struct ReadCase {
  const char* name;
  std::string text;
  SetRows rows;
};

TEST(ReadPatch, TakesTheNumberOfEveryKnownKey) {
  const std::string key127(127, 'k');
  const ReadCase cases[] = {
      {"the bass example",
       "{\n  \"name\": \"bass\",\n  \"master_volume\": 0.8,\n  \"osc0_waveform\": 2,\n"
       "  \"osc0_gain\": 1,\n  \"osc0_detune\": -600,\n  \"osc0_active\": true,\n"
       "  \"filter_cutoff\": 1000\n}\n",
       {{"osc0_waveform", 2}, {"osc0_gain", 64}, {"osc0_detune", 64}, {"filter_cutoff", 144}}},
      {"rows come out in table order",
       "\"voice_gate\": 1\n\"lfo1_rate\": 20\n\"osc0_gain\": 4\n",
       {{"osc0_gain", 255}, {"lfo1_rate", 255}, {"voice_gate", 1}}},
      {"a later line replaces an earlier one",
       "\"osc0_gain\": 4,\n\"osc0_gain\": 1,\n",
       {{"osc0_gain", 64}}},
      {"white space around the colon", "\t\"osc0_gain\"  :\t 2 ,\r\n", {{"osc0_gain", 128}}},
      {"only the first pair of a line",
       "\"osc0_gain\": 1, \"osc1_gain\": 1\n",
       {{"osc0_gain", 64}}},
      {"non-numbers leave the row unset",
       "\"osc0_active\": true\n\"osc0_gain\": \"1\"\n\"osc1_gain\": null\n"
       "\"filter_type\": [1]\n\"lfo0_mode\": {\"a\": 1}\n",
       {}},
      {"a line must start with the key", "{\"osc0_gain\": 1}\nx \"osc1_gain\": 1\n", {}},
      {"a colon is required", "\"osc0_gain\" 1\n\"osc1_gain\"\n: 1\n", {}},
      {"number forms of the standard scan",
       "\"osc0_waveform\": 0x1p3\n\"osc1_waveform\": +7.6\n\"lfo0_waveform\": 1e\n"
       "\"lfo1_waveform\": 00012\n\"filter_type\": 2.5e0x\n\"lfo0_mode\": .5\n",
       {{"osc0_waveform", 8},
        {"osc1_waveform", 8},
        {"filter_type", 3},
        {"lfo0_waveform", 1},
        {"lfo0_mode", 1},
        {"lfo1_waveform", 12}}},
      {"numbers the rounding cannot take saturate",
       "\"osc0_gain\": 1e400\n\"osc1_gain\": nan\n\"osc0_active\": nan\n"
       "\"osc0_waveform\": -inf\n\"osc1_waveform\": infinity\n\"lfo0_mode\": 1e19\n",
       {{"osc0_waveform", 0},
        {"osc0_gain", 255},
        {"osc0_active", 1},
        {"osc1_waveform", 255},
        {"osc1_gain", 0},
        {"lfo0_mode", 255}}},
      {"not a number at all", "\"osc0_gain\": -\n\"osc1_gain\": 0x\n\"lfo0_mode\": infinit\n", {}},
      {"a NUL ends the line",
       std::string("\"osc0_gain\"\0: 1\n\"osc1_gain\": 4\0\n", 32),
       {{"osc1_gain", 255}}},
      // Only the first 511 characters after the leading white space count:
      // a number that ends there is whole, one that starts past it is not
      // seen, and one that straddles it is cut.
      {"a number ending at character 511",
       "\"osc0_gain\":" + std::string(498, ' ') + "2\n",
       {{"osc0_gain", 128}}},
      {"a number at character 512", "\"osc0_gain\":" + std::string(499, ' ') + "2\n", {}},
      {"a number cut at character 511",
       "  \"osc1_gain\":" + std::string(498, ' ') + "12\n",
       {{"osc1_gain", 64}}},
      // The reader finds a line's end on its own, with three sixteen-byte
      // looks (from the second line on); a line whose newline only the third
      // finds must end there, not sixteen bytes early where a pair seems to
      // start.
      {"a line of 41 bytes that ends like a pair",
       "{\n{\"note\": \"a b c d e f g\", \"osc1_gain\": 12\n",
       {}},
      // After a whole block, bytes past the data are left from the read
      // before; the last line, without a newline, must not take one of theirs.
      {"a last line without a newline, after a whole block",
       repeated("\"osc0_gain\": 1,\n", 5000) + "\"osc0_gain\": 4",
       {{"osc0_gain", 255}}},
      {"the empty key and a 128-character key are no pairs",
       "\"\": 1\n\"" + key127 + "k\": 1\n",
       {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult result = readText(c.text);
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.messages, "");
    EXPECT_EQ(result.unknownFields, 0);
  }
}

struct UnknownCase {
  const char* name;
  std::string text;
  std::string messages;
  long long unknownFields;
};

TEST(ReadPatch, ReportsEveryUnknownNumericFieldInFileOrder) {
  const std::string key127(127, 'k');
  const std::string report = "Tarnvox: p.json has a field this does not know: ";
  const UnknownCase cases[] = {
      {"two unknown fields", "\"bogus\": 1,\n\"osc0_gain\": 1,\n\"Osc0_gain\": 2\n",
       report + "bogus\n" + report + "Osc0_gain\n", 2},
      {"once for each line", "\"bogus\": 1\n\"bogus\": 2\n",
       report + "bogus\n" + report + "bogus\n", 2},
      {"the key is raw bytes", "\"osc0\\u005fgain\": 1\n\"a b\": 1\n",
       report + "osc0\\u005fgain\n" + report + "a b\n", 2},
      {"a 127-character key", "\"" + key127 + "\": 1\n", report + key127 + "\n", 1},
      {"master fields are silent, unknown strings too",
       "\"master_volume\": 0.8\n\"master_pitchBendRange\": 2\n\"name\": \"x\"\n", "", 0},
  };
  for (const UnknownCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult result = readText(c.text);
    EXPECT_EQ(result.messages, c.messages);
    EXPECT_EQ(result.unknownFields, c.unknownFields);
  }
}

// The messages are gathered before they are written: many of them, more
// than the gathering holds, and one longer than all of it, come out whole
// and in order.
TEST(ReadPatch, ReportsMoreUnknownFieldsThanItGathersAtOnce) {
  std::string text;
  std::string messages;
  for (int i = 0; i < 20000; ++i) {
    const std::string key = "unknown_" + std::to_string(i);
    text += "  \"" + key + "\": " + std::to_string(i) + ",\n";
    messages += "Tarnvox: p.json has a field this does not know: " + key + "\n";
  }
  const ReadResult many = readText(text);
  EXPECT_EQ(many.unknownFields, 20000);
  EXPECT_EQ(many.messages, messages);

  // Longer than the megabyte that the messages are gathered in.
  const std::string longPath(std::size_t{1} << 20U, 'p');
  const std::string report = "Tarnvox: " + longPath + " has a field this does not know: ";
  const ReadResult fromLongPath =
      readText("\"bogus\": 1\n\"osc0_gain\": 1\n\"more\": 2\n", longPath.c_str());
  EXPECT_EQ(fromLongPath.messages, report + "bogus\n" + report + "more\n");
  EXPECT_EQ(fromLongPath.rows, (SetRows{{"osc0_gain", 64}}));
}

// Only the start of a physical line is scanned, so a long line gives the
// same pairs wherever its 512th byte falls.
TEST(ReadPatch, ScansOnlyTheStartOfALongLine) {
  const std::string note = R"({"meta": {"note": ")" + std::string(480, 'x') +
                           R"(", "osc1_gain": 4, "bogus": 1}})"
                           "\n";
  const std::string fragment = R"("note": ")" + std::string(kMaxScanChars - 9, 'x') +
                               R"(  "bogus": 1)"
                               "\n";
  const std::string padded = std::string(600, ' ') + "\"osc0_gain\": 1\n";
  for (const std::string& text : {note, fragment}) {
    const ReadResult result = readText(text);
    EXPECT_EQ(result.rows, SetRows{});
    EXPECT_EQ(result.messages, "");
  }
  EXPECT_EQ(readText(padded).rows, (SetRows{{"osc0_gain", 64}}));
}

}  // namespace
