// Reads a patch: every line with a key and a number, in file order.
#pragma once

#include <cstdio>
#include <string_view>

#include "patch_values.h"

// Fields that patches carry but the device has no parameter for. They are
// passed over without a word.
bool isIgnoredField(std::string_view key);

// Reads `patch` to its end, sets the row of every known key to its scaled
// value (a later line replaces an earlier one), and writes one message to
// `messages` for each line with an unknown key. Gives the number of such
// lines. A read error ends the reading; the stream's error flag tells.
long long readPatch(std::FILE* patch, const char* patchPath, PatchValues& values,
                    std::FILE* messages);
