// Reads a patch: every line with a key and a number, in file order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>

#include "params/mapping_table.h"
#include "params/scaling.h"
#include "reading/line_reader.h"
#include "reading/line_scan.h"
#include "reading/patch_values.h"

// Fields that patches carry but the device has no parameter for. They are
// passed over without a word.
bool isIgnoredField(std::string_view key);

// Reads `patch` to its end, sets the row of every known key to its scaled
// value (a later line replaces an earlier one), and writes one message to
// `messages` for each line with an unknown key. Gives the number of such
// lines. A read error ends the reading; the stream's error flag tells.
long long readPatch(std::FILE* patch, const char* patchPath, PatchValues& values,
                    std::FILE* messages);

// What the reading made of one line.
enum class LineMeaning {
  NoPair,   // no key, colon and number: passed over
  Known,    // a pair whose key names a row
  Ignored,  // a pair of a field that has no parameter
  Unknown,  // a pair of a field nobody knows: the patch is refused
};

// Whether the window's line holds a pair. The fast matcher reads the window
// in place; only a line it is not sure of is cut out for sscanf.
inline bool scanWindow(LineReader& reader, std::string_view window, ScannedPair& pair) {
  return scanLine(
      window, pair, [&reader](const char* scanned) { reader.endLine(scanned); },
      [&reader, window] {
        const std::string_view line = LineReader::lineOf(window);
        reader.endLine(line.data() + line.size());
        return line;
      });
}

// The reading itself, for readPatch and for whatever must see it line by
// line: `observe(window, pair, meaning, row)` is called for every line, with
// its window (which lasts until the call returns), the pair when there is
// one, and the row of a Known pair. Gives the number of Unknown lines. A
// template, so that the converter's own call, which only reports unknown
// fields, inlines to nearly the loop it had before there were observers:
// callgrind counts one instruction more a line, 192.4 against 191.4 million
// for a million-line patch.
template <typename Observer>
long long readPatchLines(LineReader& reader, PatchValues& values, Observer&& observe) {
  std::string_view window;
  ScannedPair pair;
  long long unknownFields = 0;
  // Only the last number of a row counts, so each row is scaled once, after
  // the reading; scaling is pure, so the bytes are the same.
  std::array<std::optional<double>, kMappingCount> lastNumbers{};
  while (reader.nextWindow(window)) {
    if (!scanWindow(reader, window, pair)) {
      observe(window, pair, LineMeaning::NoPair, std::size_t{0});
      continue;
    }
    if (const auto position = findMappingByName(pair.key)) {
      lastNumbers[*position] = pair.number;
      observe(window, pair, LineMeaning::Known, *position);
      continue;
    }
    if (isIgnoredField(pair.key)) {
      observe(window, pair, LineMeaning::Ignored, std::size_t{0});
      continue;
    }
    observe(window, pair, LineMeaning::Unknown, std::size_t{0});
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
