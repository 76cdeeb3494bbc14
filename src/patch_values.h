// The state of one conversion, indexed by row position in `mappings`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "params/mapping_table.h"

struct RowValue {
  std::uint8_t value = 0;  // the device byte; never read while unset
  bool isSet = false;
};

struct PatchValues {
  std::array<RowValue, kMappingCount> rows{};
  // The row whose value no patch line gave but the older-patch default did.
  std::optional<std::size_t> defaultedRow;
};

// The number of rows that will give an output line, 0 to kMappingCount.
inline int countSetRows(const PatchValues& values) {
  int count = 0;
  for (const RowValue& row : values.rows) {
    count += row.isSet ? 1 : 0;
  }
  return count;
}
