// The state of one conversion, indexed by row position in `mappings`.
#pragma once

#include <algorithm>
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
  return static_cast<int>(std::count_if(values.rows.begin(), values.rows.end(),
                                        [](const RowValue& row) { return row.isSet; }));
}
