#include "patch_reader.h"

#include <array>
#include <optional>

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
  // Only the last number of a row counts, so each row is scaled once, after
  // the reading; scaling is pure, so the bytes are the same.
  std::array<std::optional<double>, kMappingCount> lastNumbers{};
  while (reader.next(line)) {
    if (!scanPairLine(line, pair)) {
      continue;
    }
    if (const auto position = findMappingByName(pair.key)) {
      lastNumbers[*position] = pair.number;
      continue;
    }
    if (isIgnoredField(pair.key)) {
      continue;
    }
    std::fprintf(messages, "Tarnvox: %s has a field this does not know: %.*s\n", patchPath,
                 static_cast<int>(pair.key.size()), pair.key.data());
    ++unknownFields;
  }
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    if (!lastNumbers[position]) {
      continue;
    }
    const MappingRow& row = mappings[position];
    values.rows[position] = {scaleValue(row.kind, row.low, row.high, *lastNumbers[position]), true};
  }
  return unknownFields;
}
