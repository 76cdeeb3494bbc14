#include "params/mapping_table.h"

#include "params/name_hash.h"

namespace {

// Byte equality of a name and a key of 8 to 24 bytes: three overlapping
// words compare them instead of a call to memcmp.
bool sameBytes(std::string_view name, std::string_view key) {
  using mapping_hash::wordAt;
  const std::size_t n = name.size();
  if (n != key.size()) {
    return false;
  }
  const std::size_t middle = n > 16 ? 8 : n - 8;
  return wordAt(name, 0) == wordAt(key, 0) && wordAt(name, middle) == wordAt(key, middle) &&
         wordAt(name, n - 8) == wordAt(key, n - 8);
}

}  // namespace

std::optional<std::size_t> findMappingByName(std::string_view key) {
  using namespace mapping_hash;
  if (key.size() < kShortestKey || key.size() > kLongestKey) {
    return std::nullopt;
  }
  const std::uint8_t position = kNameHash.slots[slotOf(key, kNameHash.multiplier)];
  if (position != kEmptySlot && sameBytes(mappings[position].name, key)) {
    return position;
  }
  return std::nullopt;
}

std::optional<std::size_t> findMappingByCode(std::uint8_t code) {
  for (std::size_t i = 0; i < kMappingCount; ++i) {
    if (mappings[i].code == code) {
      return i;
    }
  }
  return std::nullopt;
}
