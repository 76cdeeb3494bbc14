#include "params/mapping_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "params/row_facts.h"

namespace {

// Both lookups on every row, against the names and codes written out by
// hand: a row moved, renamed or given another code shows here.
TEST(Mappings, HoldEveryRowByNameAndCodeAtItsPosition) {
  for (std::size_t position = 0; position < kRowFacts.size(); ++position) {
    const RowFact& fact = kRowFacts[position];
    SCOPED_TRACE(fact.name);
    EXPECT_EQ(mappings[position].name, fact.name);
    EXPECT_EQ(mappings[position].code, fact.code);
    EXPECT_EQ(findMappingByName(fact.name), position);
    EXPECT_EQ(findMappingByCode(fact.code), position);
  }
}

// A key one byte away from a name, at any position and in any direction, is
// no name: the lookup must compare every byte, not only those it hashes.
TEST(FindMappingByName, RefusesEveryKeyOneByteAwayFromAName) {
  for (const RowFact& fact : kRowFacts) {
    const std::string name = fact.name;
    for (std::size_t at = 0; at < name.size(); ++at) {
      for (const int change : {1, -1, 0x20, 0x80}) {
        std::string key = name;
        key[at] = static_cast<char>(change == 0x20 || change == 0x80 ? key[at] ^ change
                                                                     : key[at] + change);
        SCOPED_TRACE(key);
        const auto found = findMappingByName(key);
        if (found) {
          EXPECT_EQ(mappings[*found].name, key);
        }
      }
    }
  }
}

TEST(FindMappingByName, MatchesWholeNamesByteForByte) {
  using namespace std::string_literals;
  const std::string misses[] = {
      "Osc0_waveform",     "osc0_waveform ",        " osc0_waveform", "osc0_wave form",
      "osc0_waveforM",     "osc0_wavefor",          "osc0_waveformm", "",
      "master_volume",     "master_pitchBendRange", "osc0_gain\0"s,   "osc2_gain",
      "voice_levelsource",
  };
  for (const std::string& key : misses) {
    SCOPED_TRACE(key);
    EXPECT_EQ(findMappingByName(key), std::nullopt);
  }
}

// An unused slot of the name hash holds only zeros, as a key of NUL bytes
// reads: such a key finds no row at any length.
TEST(FindMappingByName, FindsNoRowForAKeyOfNulBytes) {
  for (std::size_t length = 0; length <= 40; ++length) {
    EXPECT_EQ(findMappingByName(std::string(length, '\0')), std::nullopt) << length;
  }
}

// Every code is found at the position of the fact that has it, and a code
// that no fact has is not found.
TEST(FindMappingByCode, FindsEveryCodeOfTheFactsAndNoOther) {
  EXPECT_EQ(findMappingByCode(0x50), findMappingByName("voice_levelSource"));
  for (int code = 0; code < 256; ++code) {
    std::optional<std::size_t> expected;
    for (std::size_t position = 0; position < kRowFacts.size(); ++position) {
      if (kRowFacts[position].code == code) {
        expected = position;
      }
    }
    EXPECT_EQ(findMappingByCode(static_cast<std::uint8_t>(code)), expected) << "code " << code;
  }
}

// Oscillator 1 repeats oscillator 0 row for row, sixteen codes higher: a
// row edited in one group and not in the other shows here, a comment too.
TEST(Mappings, OscillatorOneMirrorsOscillatorZero) {
  const std::string zeroPrefix = "osc0_";
  const std::string onePrefix = "osc1_";
  std::size_t zeroRows = 0;
  std::size_t oneRows = 0;
  for (const MappingRow& zero : mappings) {
    if (zero.name.substr(0, onePrefix.size()) == onePrefix) {
      ++oneRows;
    }
    if (zero.name.substr(0, zeroPrefix.size()) != zeroPrefix) {
      continue;
    }
    ++zeroRows;
    const std::string name = onePrefix + std::string(zero.name.substr(zeroPrefix.size()));
    SCOPED_TRACE(name);
    const auto position = findMappingByName(name);
    ASSERT_TRUE(position.has_value());
    const MappingRow& one = mappings[*position];
    EXPECT_EQ(one.code, zero.code + 0x10);
    EXPECT_EQ(one.kind, zero.kind);
    EXPECT_EQ(one.low, zero.low);
    EXPECT_EQ(one.high, zero.high);
    // Only the oscillator's own number differs, where a comment names it.
    std::string comment(zero.comment);
    const std::size_t named = comment.find("oscillator 0");
    if (named != std::string::npos) {
      comment.replace(named, std::string("oscillator 0").size(), "oscillator 1");
    }
    EXPECT_EQ(one.comment, comment);
  }
  EXPECT_GT(zeroRows, 0U);
  EXPECT_EQ(oneRows, zeroRows);
}

}  // namespace
