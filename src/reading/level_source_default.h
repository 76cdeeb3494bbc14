// Patches saved before the device had a level-source parameter carry no such
// field. Their tables get level source 1, marked so that a reader of the table
// sees that the patch predates the parameter.
#pragma once

#include <cstdint>

#include "reading/patch_values.h"

inline constexpr std::uint8_t kLevelSourceCode = 0x50;
inline constexpr std::uint8_t kDefaultLevelSource = 1;

// Sets the level-source row to 1 and records it as defaulted, unless the
// patch set it. Call it only for a patch that will be written.
void applyLevelSourceDefault(PatchValues& values);
