// A perfect hash of the table's names, found at compile time, so that a
// lookup costs one multiplication and one comparison instead of fifty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/splitmix64.h"
#include "base/words.h"
#include "params/mapping_table.h"

namespace mapping_hash {

inline constexpr std::size_t kSlotCount = 256;
inline constexpr std::uint8_t kEmptySlot = 0xFF;
static_assert(kMappingCount < kEmptySlot, "a row position must fit a slot");

// How many multipliers findNameHash tries before it gives up.
inline constexpr std::uint64_t kTrials = 1000;

// Keys shorter or longer than these are no name, and are not hashed.
inline constexpr std::size_t kShortestKey = 8;
inline constexpr std::size_t kLongestKey = 24;

// The eight bytes of `key` from `at` on, the first the lowest: one load at
// run time, the same number when the table's hash is found at compile time.
constexpr std::uint64_t wordAt(std::string_view key, std::size_t at) {
  if (!__builtin_is_constant_evaluated()) {
    return load8(key.data() + at);
  }
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(key[at + i])} << (8U * i);
  }
  return word;
}

// A key of kShortestKey to kLongestKey bytes as its length and three
// overlapping words that between them hold every byte: two keys are equal
// exactly when these are.
struct KeyWords {
  std::uint64_t first = 0;
  std::uint64_t middle = 0;
  std::uint64_t last = 0;
  std::uint64_t length = 0;  // 0 in an empty slot, which then matches no key

  constexpr bool operator==(const KeyWords& other) const {
    return ((first ^ other.first) | (middle ^ other.middle) | (last ^ other.last) |
            (length ^ other.length)) == 0;
  }
};

constexpr KeyWords wordsOf(std::string_view key) {
  const std::size_t n = key.size();
  const std::size_t middle = n > 16 ? 8 : n - 8;
  return {wordAt(key, 0), wordAt(key, middle), wordAt(key, n - 8), n};
}

// What tells the names apart: their first and last words and their length.
constexpr std::size_t slotOf(const KeyWords& key, std::uint64_t multiplier) {
  const std::uint64_t signature = key.first ^ key.last ^ key.length;
  return static_cast<std::size_t>((signature * multiplier) >> 56U);
}

// A slot holds its name's words, so that a lookup compares the key with
// them in place, and the name's row position.
struct Slot {
  KeyWords name;
  std::uint8_t position = kEmptySlot;
};

struct NameHash {
  std::uint64_t multiplier = 0;  // 0 when no multiplier was found
  std::array<Slot, kSlotCount> slots{};
};

// Whether every name has a slot of its own under `multiplier`.
constexpr bool separatesTheNames(const std::array<KeyWords, kMappingCount>& names,
                                 std::uint64_t multiplier) {
  std::array<bool, kSlotCount> taken{};
  for (const KeyWords& name : names) {
    bool& slot = taken[slotOf(name, multiplier)];
    if (slot) {
      return false;
    }
    slot = true;
  }
  return true;
}

// Whether every name is kShortestKey to kLongestKey bytes, as wordsOf needs.
constexpr bool namesFitTheWords() {
  for (const MappingRow& row : mappings) {
    // cppcheck-suppress useStlAlgorithm ; std::all_of is not constexpr in C++17
    if (row.name.size() < kShortestKey || row.name.size() > kLongestKey) {
      return false;
    }
  }
  return true;
}

// Checked here, before the hash is found: wordsOf would read past a shorter
// name, which the compilers report first, and less plainly.
static_assert(kShortestKey == 8 && kLongestKey == 24, "the message below gives these bounds");
static_assert(namesFitTheWords(),
              "every name must be 8 to 24 bytes for the name hash: choose another name, or "
              "widen kShortestKey and kLongestKey in params/name_hash.h and make wordsOf cover "
              "the new lengths (CONTRIBUTING.md, \"The name hash\")");

// Tries odd multipliers until one gives every name a slot of its own; none
// when a name does not fit the words, so that only the assertion above speaks.
constexpr NameHash findNameHash() {
  if (!namesFitTheWords()) {
    return {};
  }
  std::array<KeyWords, kMappingCount> names{};
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    names[position] = wordsOf(mappings[position].name);
  }
  for (std::uint64_t trial = 0; trial < kTrials; ++trial) {
    // The trial numbers, spread over the 64-bit multipliers.
    std::uint64_t state = trial;
    const std::uint64_t multiplier = splitmix64(state) | 1U;
    if (separatesTheNames(names, multiplier)) {
      NameHash hash;
      hash.multiplier = multiplier;
      for (std::size_t position = 0; position < kMappingCount; ++position) {
        hash.slots[slotOf(names[position], multiplier)] = {names[position],
                                                           static_cast<std::uint8_t>(position)};
      }
      return hash;
    }
  }
  return {};
}

inline constexpr NameHash kNameHash = findNameHash();

}  // namespace mapping_hash

static_assert(!mapping_hash::namesFitTheWords() || mapping_hash::kNameHash.multiplier != 0,
              "no perfect hash of the names was found: raise kTrials, or give slotOf more of "
              "the names' words or more slots, in "
              "params/name_hash.h (CONTRIBUTING.md, \"The name hash\")");
