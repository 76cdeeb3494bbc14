#include "params/mapping_table.h"

#include <cstring>

#include "params/name_hash.h"

namespace {

std::uint64_t load8(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Byte equality. Names are 9 to 20 bytes long, so for 8 to 24 bytes three
// overlapping words compare them instead of a call to memcmp.
bool sameBytes(std::string_view name, std::string_view key) {
  const std::size_t n = name.size();
  if (n != key.size()) {
    return false;
  }
  if (n < 8 || n > 24) {
    return name == key;
  }
  const std::size_t middle = n > 16 ? 8 : n - 8;
  return load8(name.data()) == load8(key.data()) &&
         load8(name.data() + middle) == load8(key.data() + middle) &&
         load8(name.data() + n - 8) == load8(key.data() + n - 8);
}

}  // namespace

std::optional<std::size_t> findMappingByName(std::string_view key) {
  using namespace mapping_hash;
  if (key.size() < kShortestKey) {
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
