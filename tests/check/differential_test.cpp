// The checker's errors and the converter's refusals against a reading of
// the patch format worked out afresh: over the fuzz corpus and random
// patches, the fields that the converter reports as unknown, in its order,
// are exactly those of the checker's errors, and both are those that the
// plain reading below finds. The checker reads lines through the
// converter's own loop, so only the plain reading can catch a fault there
// that both would share.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "check/patch_check.h"
#include "params/mapping_table.h"
#include "reading/patch_reader.h"
#include "test_streams.h"

namespace {

constexpr std::string_view kMessagePrefix = "Tarnvox: p.json has a field this does not know: ";

// The keys of the converter's unknown-field messages, in order.
std::vector<std::string> refusedByConverter(const std::string& text) {
  const FilePtr patch = streamOf(text);
  const FilePtr messages = emptyStream();
  PatchValues values;
  readPatch(patch.get(), "p.json", values, messages.get());
  std::vector<std::string> keys;
  const std::string written = contentsOf(messages.get());
  std::size_t at = 0;
  while (at < written.size()) {
    const std::size_t end = written.find('\n', at);
    const std::string line = written.substr(at, end - at);
    EXPECT_EQ(line.substr(0, kMessagePrefix.size()), kMessagePrefix);
    keys.push_back(line.substr(kMessagePrefix.size()));
    at = end + 1;
  }
  return keys;
}

// The checker's errors, each checked for the field it names.
std::vector<std::string> refusedByChecker(const std::string& text) {
  const PatchCheck check = checkPatch(text);
  std::vector<std::string> keys;
  for (const Finding& finding : check.findings) {
    if (finding.main.severity != Severity::Error) {
      continue;
    }
    const std::string& message = finding.main.text;
    constexpr std::string_view kStart = "unknown field '";
    constexpr std::string_view kEnd = "': the converter refuses the whole patch";
    const std::size_t end = message.rfind(kEnd);
    EXPECT_EQ(message.substr(0, kStart.size()), kStart) << message;
    EXPECT_NE(end, std::string::npos) << message;
    keys.push_back(message.substr(kStart.size(), end - kStart.size()));
  }
  return keys;
}

// The unknown fields as the patch format defines them, with nothing of the
// converter's reader or scanner: the text cut at each newline; a line from
// its first character that is not white space, at most 511 of them and up
// to a NUL, as a C string ends; a pair where sscanf takes a quoted key of 1
// to 127 bytes, a colon and a number; a key unknown unless a row of the
// table has its name or it is one of the two master fields.
std::vector<std::string> refusedByPlainReading(const std::string& text) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t newline = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, newline - at);
    at = newline + 1;
    const std::size_t start = line.find_first_not_of(" \t\v\f\r");
    if (start == std::string::npos) {
      continue;
    }
    const std::string counted = line.substr(start, 511);
    std::array<char, 128> key{};
    double number = 0.0;
    // NOLINTNEXTLINE(cert-err34-c): the scan's rules are the patch format.
    if (std::sscanf(counted.c_str(), " \"%127[^\"]\" : %lf", key.data(), &number) != 2) {
      continue;
    }
    const std::string_view name(key.data());
    const bool known = std::any_of(mappings.begin(), mappings.end(),
                                   [name](const MappingRow& row) { return row.name == name; });
    if (!known && name != "master_volume" && name != "master_pitchBendRange") {
      keys.emplace_back(name);
    }
  }
  return keys;
}

void expectSameRefusals(const std::string& text, const std::string& what) {
  const std::vector<std::string> expected = refusedByPlainReading(text);
  EXPECT_EQ(refusedByConverter(text), expected) << what;
  EXPECT_EQ(refusedByChecker(text), expected) << what;
}

// Lines of many kinds: pairs known, passed over and unknown, nested ones,
// values that are no number, pairs after others and after braces, keys with
// near names and odd bytes, CR, tabs, and long lines.
std::string randomPatch(std::mt19937& random) {
  using std::string_literals::operator""s;
  static const std::vector<std::string> kPieces = {
      "{\n",
      "}\n",
      "  \"osc0_gain\": 1,\n",
      "  \"osc0_gian\": 2,\n",
      "  \"bogus\": -1e400,\n",
      "  \"master_volume\": 0.8,\n",
      "  \"master_pitchBendRange\": 2,\n",
      "  \"osc0_active\": true,\n",
      "  \"name\": \"x\",\n",
      "  \"nested\": {\n",
      "    \"lfo0_rate\": 3,\n",
      "    \"r\": 0.5\n",
      "  },\n",
      "  [1, 2],\n",
      "{\"osc1_gain\": 2, \"q\": 1}\n",
      "  \"a\": 1, \"b\": 2,\n",
      "\t\"voice_gate\":\t0x1p3\r\n",
      "  \"filter_cutoff\": nan,\n",
      "  \"\\\"quoted\\\"\": 4,\n",
      "  \"k\\u0041\": 5,\n",
      "\"osc0_gain\" : 7\r",
      "  \"\": 1,\n",
      "\n",
      "   \n",
      "  \"x\":\n",
      "    9,\n",
      "\xEF\xBB\xBF",
      "  \"nul\0\": 1,\n"s,
      "  \"Osc0_gain\": 1\n",
      "  \"" + std::string(130, 'k') + "\": 1,\n",
      "  \"pad\": \"" + std::string(600, 'p') + "\",\n",
  };
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    text += kPieces[piece(random)];
  }
  return text;
}

TEST(CheckerDifferential, FuzzCorpusAndMutations) {
  std::mt19937 random(15);  // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must repeat
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TARNVOX_FUZZ_CORPUS)) {
    const std::string text = contentsOfFile(entry.path());
    expectSameRefusals(text, entry.path().string());
    ++files;
    // The file with bytes overwritten at random.
    for (int round = 0; round < 50 && !text.empty(); ++round) {
      std::string mutated = text;
      std::uniform_int_distribution<std::size_t> at(0, mutated.size() - 1);
      std::uniform_int_distribution<int> byte(0, 255);
      for (int changes = 1 + round % 8; changes > 0; --changes) {
        mutated[at(random)] = static_cast<char>(byte(random));
      }
      expectSameRefusals(mutated, entry.path().string() + " mutated");
    }
  }
  EXPECT_GT(files, 0);
}

TEST(CheckerDifferential, RandomPatches) {
  std::mt19937 random(1515);  // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must repeat
  for (int round = 0; round < 2000; ++round) {
    expectSameRefusals(randomPatch(random), "random patch " + std::to_string(round));
  }
}

}  // namespace
