#include "params/mapping_table.h"

std::optional<std::size_t> findMappingByName(std::string_view key) {
  for (std::size_t i = 0; i < kMappingCount; ++i) {
    if (mappings[i].name == key) {
      return i;
    }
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
