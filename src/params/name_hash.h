// A perfect hash of the table's names, found at compile time, so that a
// lookup costs one multiplication and one comparison instead of fifty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "params/mapping_table.h"

namespace mapping_hash {

inline constexpr std::size_t kSlotCount = 256;
inline constexpr std::uint8_t kEmptySlot = 0xFF;
static_assert(kMappingCount < kEmptySlot, "a row position must fit a slot");

// Keys shorter than this are no name, and are not hashed.
inline constexpr std::size_t kShortestKey = 6;

constexpr std::uint64_t byteAt(std::string_view key, std::size_t index) {
  return static_cast<unsigned char>(key[index]);
}

// The bytes that tell the names apart: the length, the first, fourth and
// sixth characters, and the last. `key` has at least kShortestKey bytes.
constexpr std::uint64_t signature(std::string_view key) {
  const std::size_t n = key.size();
  return (n & 0xFFU) | byteAt(key, 0) << 8U | byteAt(key, 3) << 16U | byteAt(key, 5) << 24U |
         byteAt(key, n - 1) << 32U;
}

// Spreads the trial numbers over the 64-bit multipliers (splitmix64).
constexpr std::uint64_t mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15U;
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9U;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBU;
  return z ^ (z >> 31U);
}

constexpr std::size_t slotOf(std::string_view key, std::uint64_t multiplier) {
  return static_cast<std::size_t>((signature(key) * multiplier) >> 56U);
}

struct NameHash {
  std::uint64_t multiplier = 0;  // 0 when no multiplier was found
  std::array<std::uint8_t, kSlotCount> slots{};
};

// Tries odd multipliers until every name has a slot of its own.
constexpr NameHash findNameHash() {
  for (std::uint64_t trial = 0; trial < 400; ++trial) {
    NameHash hash;
    hash.multiplier = mix(trial) | 1U;
    for (std::uint8_t& slot : hash.slots) {
      // cppcheck-suppress useStlAlgorithm ; std::array::fill is not constexpr in C++17
      slot = kEmptySlot;
    }
    bool collided = false;
    for (std::size_t position = 0; position < kMappingCount && !collided; ++position) {
      std::uint8_t& slot = hash.slots[slotOf(mappings[position].name, hash.multiplier)];
      collided = slot != kEmptySlot;
      slot = static_cast<std::uint8_t>(position);
    }
    if (!collided) {
      return hash;
    }
  }
  return {};
}

inline constexpr NameHash kNameHash = findNameHash();

constexpr bool namesAreLongEnough() {
  for (const MappingRow& row : mappings) {
    // cppcheck-suppress useStlAlgorithm ; std::all_of is not constexpr in C++17
    if (row.name.size() < kShortestKey) {
      return false;
    }
  }
  return true;
}

}  // namespace mapping_hash

static_assert(mapping_hash::namesAreLongEnough(), "a name is too short for the name hash");
static_assert(mapping_hash::kNameHash.multiplier != 0, "no perfect hash of the names was found");
