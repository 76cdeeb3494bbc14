#include "patch_reader.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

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

// The unknown-field messages, gathered and written a megabyte at a time:
// writing a million of them one by one costs far more than reading the
// patch, and a file takes large writes faster than small ones. They differ
// only in their key, so the text before it is put together once. What is
// gathered goes out in the order it came, by flush(), before anything else
// is written to the stream.
class UnknownFieldMessages {
 public:
  UnknownFieldMessages(std::FILE* stream, std::string_view patchPath) : stream_(stream) {
    prefix_.append("Tarnvox: ").append(patchPath).append(" has a field this does not know: ");
  }

  void report(std::string_view key) {
    const std::size_t length = prefix_.size() + key.size() + 1;
    if (length > kGatheredBytes - used_) {
      flush();
      if (length > kGatheredBytes) {
        // Only a very long patch path makes one: piece by piece, the same bytes.
        std::fwrite(prefix_.data(), 1, prefix_.size(), stream_);
        std::fwrite(key.data(), 1, key.size(), stream_);
        std::fputc('\n', stream_);
        return;
      }
    }
    if (!gathered_) {
      // Left uninitialised, so that only the pages written to are taken;
      // make_unique would clear them all.
      // NOLINTNEXTLINE(modernize-make-unique)
      gathered_.reset(new char[kGatheredBytes]);
    }
    char* const at = gathered_.get() + used_;
    std::memcpy(at, prefix_.data(), prefix_.size());
    std::memcpy(at + prefix_.size(), key.data(), key.size());
    at[length - 1] = '\n';
    used_ += length;
  }

  void flush() {
    if (used_ != 0) {
      std::fwrite(gathered_.get(), 1, used_, stream_);
    }
    used_ = 0;
  }

 private:
  static constexpr std::size_t kGatheredBytes = std::size_t{1} << 20U;

  std::FILE* stream_;
  std::string prefix_;
  std::unique_ptr<char[]> gathered_;  // NOLINT(modernize-avoid-c-arrays): raw bytes, see above
  std::size_t used_ = 0;
};

}  // namespace

bool isIgnoredField(std::string_view key) {
  return key == "master_volume" || key == "master_pitchBendRange";
}

long long readPatch(std::FILE* patch, const char* patchPath, PatchValues& values,
                    std::FILE* messages) {
  LineReader reader(patch);
  UnknownFieldMessages unknownFieldMessages(messages, patchPath);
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
    unknownFieldMessages.report(pair.key);
    ++unknownFields;
  }
  unknownFieldMessages.flush();
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    if (!lastNumbers[position]) {
      continue;
    }
    const MappingRow& row = mappings[position];
    values.rows[position] = {scaleValue(row.kind, row.low, row.high, *lastNumbers[position]), true};
  }
  return unknownFields;
}
