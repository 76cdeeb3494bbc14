#include "patch_reader.h"

#include "line_reader.h"
#include "line_scan.h"
#include "params/mapping_table.h"
#include "params/scaling.h"

bool isIgnoredField(std::string_view key) {
  return key == "master_volume" || key == "master_pitchBendRange";
}

long long readPatch(std::FILE* patch, const char* patchPath, PatchValues& values,
                    std::FILE* messages) {
  LineReader reader(patch);
  std::string_view line;
  ScannedPair pair;
  long long unknownFields = 0;
  while (reader.next(line)) {
    if (!scanPairLine(line, pair)) {
      continue;
    }
    if (const auto position = findMappingByName(pair.key())) {
      const MappingRow& row = mappings[*position];
      values.rows[*position] = {scaleValue(row.kind, row.low, row.high, pair.number), true};
      continue;
    }
    if (isIgnoredField(pair.key())) {
      continue;
    }
    std::fprintf(messages, "Tarnvox: %s has a field this does not know: %s\n", patchPath,
                 pair.keyBytes.data());
    ++unknownFields;
  }
  return unknownFields;
}
