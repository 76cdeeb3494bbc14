// The converter's whole reading, line by line, for `tarnvox-check --explain`.
#pragma once

#include <cstdio>
#include <string_view>

#include "check/patch_check.h"

// Writes every physical line of `text` with what the converter makes of it:
// the pair and the table line it gives, or why it gives nothing.
void explainPatch(std::FILE* out, std::string_view path, std::string_view text,
                  const PatchCheck& check);
