#include "reading/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_streams.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  FilePtr stream = streamOf(text);
  LineReader reader(stream.get());
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) {
    lines.emplace_back(line);
  }
  return lines;
}

struct LinesCase {
  const char* name;
  std::string text;
  std::vector<std::string> expected;
};

TEST(LineReader, GivesEachLineFromItsFirstNonBlankCharacter) {
  using namespace std::string_literals;
  const std::string a511(kMaxScanChars, 'a');
  const LinesCase cases[] = {
      {"empty input", "", {}},
      {"two lines", "a\nb\n", {"a", "b"}},
      {"no final newline", "a\nb", {"a", "b"}},
      {"empty lines", "\n\n", {"", ""}},
      {"leading blanks of every kind", " \t\v\f\ra \r\n", {"a \r"}},
      {"blank line", "   \n", {""}},
      {"blanks only, at the end", "x\n   ", {"x"}},
      {"leading blanks do not count against the buffer",
       std::string(600, ' ') + "\"osc0_gain\": 1\n",
       {"\"osc0_gain\": 1"}},
      {"NUL is not white space", "\0 a\n"s, {"\0 a"s}},
      {"exactly the buffer", a511 + "\nb\n", {a511, "b"}},
      {"one past the buffer", a511 + "z\nb\n", {a511, "b"}},
      {"the rest of a long line is no line of its own",
       a511 + "  \"bogus\": 1\n  \"osc0_gain\": 1\n",
       {a511, "\"osc0_gain\": 1"}},
      {"long last line", std::string(5000, 'q'), {std::string(kMaxScanChars, 'q')}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(c.text), c.expected);
  }
}

// With a whole window left in the block, the reader finds a line that
// starts after fewer than eight spaces, and its newline within 48 bytes, at
// once, and anything else the careful way; both must give the same lines.
// The first line of a stream is always read the careful way, so each case
// puts its line second.
TEST(LineReader, GivesTheSameLinesWithMoreToFollow) {
  const std::string pair = "\"osc0_gain\": 1,";
  const std::string filler(kMaxScanChars + 100, 'f');
  const std::string filled = filler.substr(0, kMaxScanChars);
  const std::string cut(kMaxScanChars, 'c');
  const std::string long40 = "\"osc0_modRouting0\": -49.98969187654,";
  const LinesCase cases[] = {
      {"no blanks", "{\n" + pair + "\n" + filler, {"{", pair, filled}},
      {"one space", "{\n " + pair + "\n" + filler, {"{", pair, filled}},
      {"seven spaces", "{\n" + std::string(7, ' ') + pair + "\n" + filler, {"{", pair, filled}},
      {"eight spaces", "{\n" + std::string(8, ' ') + pair + "\n" + filler, {"{", pair, filled}},
      {"twenty spaces", "{\n" + std::string(20, ' ') + pair + "\n" + filler, {"{", pair, filled}},
      {"a tab after spaces", "{\n  \t" + pair + "\n" + filler, {"{", pair, filled}},
      {"six spaces and a carriage return",
       "{\n      \r" + pair + "\n" + filler,
       {"{", pair, filled}},
      {"blank lines", "{\n\n   \n" + pair + "\n" + filler, {"{", "", "", pair, filled}},
      {"a newline in the third sixteen bytes",
       "{\n  " + long40 + "\n" + filler,
       {"{", long40, filled}},
      {"a newline past 48 bytes",
       "{\n  " + long40 + long40 + "\n" + filler,
       {"{", long40 + long40, filled}},
      {"a cut line, then a line",
       "{\n" + std::string(600, 'c') + "\n  " + pair + "\n" + filler,
       {"{", cut, pair, filled}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(c.text), c.expected);
  }
}

// A line or its leading blanks may straddle the end of a read block; it must
// come out the same wherever the boundary falls.
TEST(LineReader, JoinsLinesAcrossBlockBoundaries) {
  const std::string pair = "\"osc0_gain\": 1,";
  for (std::size_t first = kReadBlockSize - 700; first < kReadBlockSize + 20; ++first) {
    SCOPED_TRACE(first);
    const std::string text =
        std::string(first, 'x') + "\n" + std::string(40, ' ') + pair + "\n" + pair;
    const std::vector<std::string> expected = {std::string(kMaxScanChars, 'x'), pair, pair};
    ASSERT_EQ(linesOf(text), expected);
  }
  for (std::size_t blanks = 0; blanks < 1200; blanks += 7) {
    SCOPED_TRACE(blanks);
    const std::string text = std::string(kReadBlockSize - 600, '\n') + std::string(blanks, ' ') +
                             std::string(700, 'k') + "\n" + pair;
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), kReadBlockSize - 600 + 2);
    EXPECT_EQ(lines[lines.size() - 2], std::string(kMaxScanChars, 'k'));
    EXPECT_EQ(lines.back(), pair);
  }
}

// An over-long line whose window ends at the end of the first read block,
// or a byte or a few before or after it, with more input after the line:
// its rest, in the next block, is read past and is no line of its own. One
// byte at a time, since each offset takes its own way through the refill.
TEST(LineReader, CutsALongLineWhoseWindowEndsAroundTheBlockEnd) {
  const std::string pair = "\"osc0_gain\": 1,";
  const std::size_t windowAtTheEnd = kReadBlockSize - kMaxScanChars;
  for (std::size_t start = windowAtTheEnd - 24; start <= windowAtTheEnd + 24; ++start) {
    for (const std::size_t length : {kMaxScanChars + 1, std::size_t{700}, kReadBlockSize}) {
      SCOPED_TRACE(testing::Message() << "line at " << start << ", " << length << " long");
      const std::string text =
          "{\n" + std::string(start - 2, ' ') + std::string(length, 'k') + "\n" + pair + "\n";
      const std::vector<std::string> expected = {"{", std::string(kMaxScanChars, 'k'), pair};
      ASSERT_EQ(linesOf(text), expected);
    }
  }
}

TEST(LineReader, StopsWithTheErrorFlagOnAReadError) {
  // A directory opens for reading but cannot be read.
  FilePtr directory(std::fopen(".", "r"));
  ASSERT_NE(directory, nullptr);
  LineReader reader(directory.get());
  std::string_view line;
  EXPECT_FALSE(reader.next(line));
  EXPECT_NE(std::ferror(directory.get()), 0);
}

}  // namespace
