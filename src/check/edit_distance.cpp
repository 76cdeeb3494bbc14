#include "check/edit_distance.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/words.h"
#include "params/mapping_table.h"

namespace {

// Two edits at most: a slip and a half, no more, is what a reader takes for
// the same word.
constexpr std::size_t kMostEdits = 2;

// The widest limit the table's band is made for.
constexpr std::size_t kWidestLimit = 7;

// One bit for each byte a text holds, its letters' case not told apart,
// 64 bits shared among all bytes. An edit adds one byte's bit at most and
// takes one away, so two texts whose sets differ in more than twice
// `limit` bits are further apart than `limit`. Bytes that share a bit only
// make the sets nearer, so the test never turns a near name away.
constexpr std::uint64_t byteSet(std::string_view text) {
  std::uint64_t set = 0;
  for (const char c : text) {
    const auto folded = static_cast<unsigned char>(lowerAscii(c));
    set |= std::uint64_t{1} << (folded & 63U);
  }
  return set;
}

constexpr std::array<std::uint64_t, kMappingCount> nameSets() {
  std::array<std::uint64_t, kMappingCount> sets{};
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    sets[position] = byteSet(mappings[position].name);
  }
  return sets;
}

constexpr std::array<std::uint64_t, kMappingCount> kNameSets = nameSets();

}  // namespace

namespace {

constexpr std::size_t kWidth = 2 * kWidestLimit + 1;

// Only the band of the table where the row and the column differ by
// `limit` at most can hold a distance within it: cell (i, j) stands at
// j - i + limit of its row, and a cell outside counts as `over`. Three
// rows of the band, two back, the last and this one, on the stack: the
// whole table in three vectors for each of the 50 names was two thirds
// of a check of a million string members.
struct Band {
  std::size_t limit = 0;
  std::size_t width = 0;  // 2 * limit + 1
  std::size_t over = 0;   // limit + 1
  std::array<std::size_t, kWidth> twoBack{};
  std::array<std::size_t, kWidth> last{};
  std::array<std::size_t, kWidth> row{};
};

// Cell k of row i of the band, from the rows before it and the cells of
// this row before it.
std::size_t bandCell(const Band& band, std::string_view a, std::string_view b, std::size_t i,
                     std::size_t k) {
  if (i + k < band.limit || i + k - band.limit > b.size()) {
    return band.over;
  }
  const std::size_t j = i + k - band.limit;
  if (j == 0) {
    return i;
  }
  const std::size_t up = k + 1 < band.width ? band.last[k + 1] + 1 : band.over;
  const std::size_t left = k > 0 ? band.row[k - 1] + 1 : band.over;
  std::size_t cell = std::min({up, left, band.last[k] + (a[i - 1] == b[j - 1] ? 0U : 1U)});
  if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
    cell = std::min(cell, band.twoBack[k] + 1);
  }
  return std::min(cell, band.over);
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
  Band band;
  band.limit = std::min(limit, kWidestLimit);
  band.width = 2 * band.limit + 1;
  band.over = band.limit + 1;
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap > band.limit) {
    return band.over;
  }
  band.twoBack.fill(band.over);
  for (std::size_t k = 0; k < band.width; ++k) {
    // Row 0: column j = k - limit costs j insertions.
    const bool inTable = k >= band.limit && k - band.limit <= b.size();
    band.last[k] = inTable ? k - band.limit : band.over;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t best = band.over;
    for (std::size_t k = 0; k < band.width; ++k) {
      band.row[k] = bandCell(band, a, b, i, k);
      best = std::min(best, band.row[k]);
    }
    if (best > band.limit) {
      return band.over;
    }
    band.twoBack = band.last;
    band.last = band.row;
  }
  return std::min(band.last[b.size() + band.limit - a.size()], band.over);
}

std::optional<std::size_t> nearestParameter(std::string_view key) {
  std::optional<std::size_t> nearest;
  std::size_t nearestDistance = kMostEdits + 1;
  const std::uint64_t keySet = byteSet(key);
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    if (bitsSet(keySet ^ kNameSets[position]) > 2 * kMostEdits) {
      continue;
    }
    const std::size_t distance = editDistance(key, mappings[position].name, kMostEdits);
    if (distance != 0 && distance < nearestDistance) {
      nearest = position;
      nearestDistance = distance;
    }
  }
  return nearest;
}
