#include "output/table_writer.h"

void writeRowLine(std::FILE* out, const MappingRow& row, int value, const char* mark) {
  std::fprintf(out, kRowLineFormat, row.code, value, static_cast<int>(row.comment.size()),
               row.comment.data(), mark);
}

void writeTable(std::FILE* out, const char* label, const char* patchPath, const PatchValues& values,
                int pairCount) {
  std::fprintf(out, "; %s, converted from %s by Tarnvox.\n", label, patchPath);
  std::fputs("; Designed in mellowDeck, where it can be heard. Do not edit the numbers\n", out);
  std::fputs("; here: change the patch and convert it again.\n\n", out);
  std::fputs("#Data\n\n", out);
  std::fprintf(out, "%s:\n", label);
  // The fields are sized so that the pairs' semicolons line up, at column
  // 27 for values of up to three digits; the count line's stands two
  // columns further, at 29, for counts of up to 24 digits.
  std::fprintf(out, "  0d%-24d; how many pairs follow\n", pairCount);
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    const RowValue& value = values.rows[position];
    if (!value.isSet) {
      continue;
    }
    const char* mark = values.defaultedRow == position ? kDefaultedMark : "";
    writeRowLine(out, mappings[position], value.value, mark);
  }
}
