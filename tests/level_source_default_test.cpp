/*
 * Checks that applyLevelSourceDefault sets row 48 to 1 and records it in defaultedRow only when
 * the patch left that row unset.
 */
#include "level_source_default.h"

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kLevelSourceRow = 48;

TEST(ApplyLevelSourceDefault, SuppliesOneToAPatchWithoutTheField) {
  PatchValues values;
  values.rows[1] = {64, true};
  applyLevelSourceDefault(values);
  EXPECT_EQ(values.rows[kLevelSourceRow].value, 1);
  EXPECT_TRUE(values.rows[kLevelSourceRow].isSet);
  EXPECT_EQ(values.defaultedRow, kLevelSourceRow);
  // Row 1 from the patch plus the supplied row 48.
  EXPECT_EQ(countSetRows(values), 2);
}

TEST(ApplyLevelSourceDefault, KeepsAnyValueThePatchGave) {
  // A given 0 must survive too: isSet marks a row as given, not a nonzero value.
  for (const int given : {0, 1, 255}) {
    SCOPED_TRACE(given);
    PatchValues values;
    values.rows[kLevelSourceRow] = {static_cast<std::uint8_t>(given), true};
    applyLevelSourceDefault(values);
    EXPECT_EQ(values.rows[kLevelSourceRow].value, given);
    EXPECT_FALSE(values.defaultedRow.has_value());
    EXPECT_EQ(countSetRows(values), 1);
  }
}

}  // namespace
