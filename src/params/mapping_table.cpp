/*
 * Finds a row's position by name with one hash probe, or by code with a scan.
 */
#include "params/mapping_table.h"

#include "params/name_hash.h"

std::optional<std::size_t> findMappingByName(std::string_view key) {
  using namespace mapping_hash;
  // Must precede wordsOf, whose size minus 8 would wrap for a shorter key.
  if (key.size() < kShortestKey || key.size() > kLongestKey) {
    return std::nullopt;
  }
  const KeyWords words = wordsOf(key);
  const Slot& slot = kNameHash.slots[slotOf(words, kNameHash.multiplier)];
  // An unknown key can hash to a taken slot.
  if (slot.name == words) {
    return slot.position;
  }
  return std::nullopt;
}

std::optional<std::size_t> findMappingByCode(std::uint8_t code) {
  // Rows are not in code order: 0x50 stands at position 48.
  for (std::size_t i = 0; i < kMappingCount; ++i) {
    if (mappings[i].code == code) {
      return i;
    }
  }
  return std::nullopt;
}
