// Fuzz target: one whole conversion of an in-memory patch, reading, the
// verdict and the written table, with no file and no exit. It aborts when
// an outcome breaks what the converter promises its callers: a table only
// for an accepted patch, and otherwise only "Tarnvox: " lines.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "convert/run.h"
#include "output/table_writer.h"
#include "params/mapping_table.h"
#include "params/scaling.h"
#include "reading/line_reader.h"
#include "reading/line_scan.h"
#include "reading/patch_reader.h"

namespace {

// Memory streams whose buffers are freed when the stream is closed.
struct MemoryStream {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);

  MemoryStream() = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream() {
    if (stream != nullptr) {
      std::fclose(stream);
    }
    std::free(data);  // NOLINT(cppcoreguidelines-no-malloc): open_memstream allocates with malloc
  }

  [[nodiscard]] std::string_view text() const {
    std::fflush(stream);
    return {data, size};
  }
};

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

bool onlyTarnvoxLines(std::string_view messages) {
  constexpr std::string_view kPrefix = "Tarnvox: ";
  while (!messages.empty()) {
    const std::size_t end = messages.find('\n');
    if (end == std::string_view::npos || messages.substr(0, kPrefix.size()) != kPrefix) {
      return false;
    }
    messages.remove_prefix(end + 1);
  }
  return true;
}

std::uint64_t bitsOf(double number) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}

// Each line of the input, through the fast matcher and the reference scan.
// The matcher gets the line's window as the reader gives it, which runs on
// past the newline; the reference gets the line alone.
void requireSameScans(std::string_view input) {
  while (!input.empty()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string_view window = input.substr(0, std::min(input.size(), kMaxScanChars));
    const std::string_view line = input.substr(0, std::min(end, kMaxScanChars));
    input.remove_prefix(std::min(end + 1, input.size()));
    ScannedPair fast;
    ScannedPair reference;
    const FastScan decision = scanCommonShape(window, fast);
    const bool found = scanWithSscanf(line, reference);
    if (decision == FastScan::Unsure) {
      continue;
    }
    require((decision == FastScan::Pair) == found, "the fast matcher and sscanf disagree");
    require(
        !found || (fast.key == reference.key && bitsOf(fast.number) == bitsOf(reference.number)),
        "the fast matcher read another key or number");
    require(!found || fast.rest <= line.data() + line.size(),
            "the fast matcher read past the end of the line");
  }
}

// The whole reading against a plain one: lines cut as the format says, one
// at a time, each through the reference scan. The reader's quick ways must
// set the same rows to the same bytes and count the same unknown fields.
void requireSameReading(std::string_view input, std::FILE* patch) {
  std::array<double, kMappingCount> expected{};
  std::array<bool, kMappingCount> given{};
  long long expectedUnknown = 0;
  std::size_t at = 0;
  for (;;) {
    while (at != input.size() && input[at] != '\n' && isScanSpace(input[at])) {
      ++at;
    }
    if (at == input.size()) {
      break;
    }
    const std::size_t end = std::min(input.find('\n', at), input.size());
    const std::string_view line = input.substr(at, std::min(end - at, kMaxScanChars));
    at = std::min(end + 1, input.size());
    ScannedPair pair;
    if (!scanWithSscanf(line, pair)) {
      continue;
    }
    if (const auto position = findMappingByName(pair.key)) {
      expected[*position] = pair.number;
      given[*position] = true;
    } else if (!isIgnoredField(pair.key)) {
      ++expectedUnknown;
    }
  }
  PatchValues values;
  MemoryStream messages;
  const long long unknown = readPatch(patch, "fuzz.json", values, messages.stream);
  require(unknown == expectedUnknown, "the reader counted other unknown fields");
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    const MappingRow& row = mappings[position];
    require(values.rows[position].isSet == given[position], "the reader set another row");
    require(!given[position] || values.rows[position].value ==
                                    scaleValue(row.kind, row.low, row.high, expected[position]),
            "the reader read another number");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // fmemopen wants a writable buffer even to read; "r" never writes to it.
  static std::uint8_t empty = 0;
  std::uint8_t* bytes = size == 0 ? &empty : const_cast<std::uint8_t*>(data);  // NOLINT
  std::FILE* patch = fmemopen(bytes, size, "r");
  require(patch != nullptr, "fmemopen");
  MemoryStream messages;
  MemoryStream table;
  requireSameScans({reinterpret_cast<const char*>(bytes), size});
  std::FILE* again = fmemopen(bytes, size, "r");
  require(again != nullptr, "fmemopen");
  requireSameReading({reinterpret_cast<const char*>(bytes), size}, again);
  std::fclose(again);
  PatchValues values;
  const PatchVerdict verdict = acceptPatch(patch, "fuzz.json", values, messages.stream);
  std::fclose(patch);

  switch (verdict) {
    case PatchVerdict::Accepted: {
      require(messages.text().empty(), "an accepted patch gave messages");
      const int pairCount = countSetRows(values);
      require(pairCount >= 1 && pairCount <= static_cast<int>(kMappingCount), "pair count");
      writeTable(table.stream, "fuzz", "fuzz.json", values, pairCount);
      const std::string_view text = table.text();
      require(text.substr(0, 2) == "; ", "table header");
      // One line per pair after the eight lines before them.
      const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
      require(lines == 8 + pairCount, "one line per pair");
      break;
    }
    case PatchVerdict::Refused:
    case PatchVerdict::Unreadable:
      require(!messages.text().empty(), "a refused patch gave no message");
      require(onlyTarnvoxLines(messages.text()), "a message is not one Tarnvox line");
      break;
  }
  return 0;
}
