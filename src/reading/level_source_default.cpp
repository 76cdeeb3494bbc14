#include "reading/level_source_default.h"

void applyLevelSourceDefault(PatchValues& values) {
  // Found by code, not by name: the code is what the device knows it by.
  const auto position = findMappingByCode(kLevelSourceCode);
  if (!position) {
    return;
  }
  RowValue& row = values.rows[*position];
  if (row.isSet) {
    return;
  }
  // Already a device byte: it does not pass through the scaling.
  row.value = kDefaultLevelSource;
  row.isSet = true;
  values.defaultedRow = position;
}
