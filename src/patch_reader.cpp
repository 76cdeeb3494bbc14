#include "patch_reader.h"

#include <array>
#include <cstring>
#include <optional>

#include "line_reader.h"
#include "line_scan.h"
#include "params/mapping_table.h"
#include "params/scaling.h"

namespace {

// Whether the window's line holds a pair. The fast matcher reads the window
// in place; only a line it is not sure of is cut out for sscanf.
bool scanWindow(LineReader& reader, std::string_view window, ScannedPair& pair) {
  switch (scanCommonShape(window, pair)) {
    case FastScan::Pair:
      reader.endLine(pair.rest);
      return true;
    case FastScan::NoPair:
      reader.endLine(window.data());
      return false;
    case FastScan::Unsure: {
      const std::string_view line = LineReader::lineOf(window);
      reader.endLine(line.data() + line.size());
      return scanWithSscanf(line, pair);
    }
  }
  return false;
}

// One unknown-field message, in one write: formatting a million of them
// with fprintf would cost more than reading the patch.
void reportUnknownField(std::FILE* messages, std::string_view patchPath, std::string_view key) {
  constexpr std::string_view kStart = "Tarnvox: ";
  constexpr std::string_view kMiddle = " has a field this does not know: ";
  const std::array<std::string_view, 5> pieces = {kStart, patchPath, kMiddle, key, "\n"};
  std::array<char, 1024> text;
  std::size_t length = 0;
  for (const std::string_view piece : pieces) {
    if (length + piece.size() > text.size()) {
      // Too long for one write: piece by piece, the same bytes.
      for (const std::string_view each : pieces) {
        std::fwrite(each.data(), 1, each.size(), messages);
      }
      return;
    }
    std::memcpy(text.data() + length, piece.data(), piece.size());
    length += piece.size();
  }
  std::fwrite(text.data(), 1, length, messages);
}

}  // namespace

bool isIgnoredField(std::string_view key) {
  return key == "master_volume" || key == "master_pitchBendRange";
}

long long readPatch(std::FILE* patch, const char* patchPath, PatchValues& values,
                    std::FILE* messages) {
  LineReader reader(patch);
  const std::string_view path = patchPath;
  std::string_view window;
  ScannedPair pair;
  long long unknownFields = 0;
  // Only the last number of a row counts, so each row is scaled once, after
  // the reading; scaling is pure, so the bytes are the same.
  std::array<std::optional<double>, kMappingCount> lastNumbers{};
  while (reader.nextWindow(window)) {
    if (!scanWindow(reader, window, pair)) {
      continue;
    }
    if (const auto position = findMappingByName(pair.key)) {
      lastNumbers[*position] = pair.number;
      continue;
    }
    if (isIgnoredField(pair.key)) {
      continue;
    }
    reportUnknownField(messages, path, pair.key);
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
