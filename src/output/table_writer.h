// Writes the device table as assembler source.
#pragma once

#include <cstdio>

#include "params/mapping_table.h"
#include "reading/patch_values.h"

// Follows the comment on the line of the row that an older patch was given
// by default.
inline constexpr const char* kDefaultedMark = ", which this patch predates";

// The line that a row gives, from its code, the device byte, its comment
// (length and bytes) and the mark that follows: the table's, and the
// checker's listing of it. Both compilers check the arguments given it,
// as they check a literal's, while it is an array.
// NOLINTNEXTLINE(modernize-avoid-c-arrays): see above
inline constexpr char kRowLineFormat[] = "  0x%02X 0d%-3d              ; %.*s%s\n";

// Writes the line that `row` gives with the device byte `value`; `mark`
// follows the comment.
void writeRowLine(std::FILE* out, const MappingRow& row, int value, const char* mark);

// Writes the header, the pair count and one line per set row in table order.
// Whether it all arrived is for the caller to check on the stream.
void writeTable(std::FILE* out, const char* label, const char* patchPath, const PatchValues& values,
                int pairCount);
