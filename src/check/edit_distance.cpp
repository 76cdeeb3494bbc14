#include "check/edit_distance.h"

#include <algorithm>
#include <vector>

#include "params/mapping_table.h"

namespace {

// Two edits at most: a slip and a half, no more, is what a reader takes for
// the same word.
constexpr std::size_t kMostEdits = 2;

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap > limit) {
    return limit + 1;
  }
  // Three rows of the distance table: two back, the last, and this one.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> twoBack(width);
  std::vector<std::size_t> last(width);
  std::vector<std::size_t> row(width);
  for (std::size_t j = 0; j < width; ++j) {
    last[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    std::size_t best = row[0];
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t change = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], twoBack[j - 2] + 1);
      }
      best = std::min(best, row[j]);
    }
    if (best > limit) {
      return limit + 1;
    }
    std::swap(twoBack, last);
    std::swap(last, row);
  }
  return std::min(last[b.size()], limit + 1);
}

std::optional<std::size_t> nearestParameter(std::string_view key) {
  std::optional<std::size_t> nearest;
  std::size_t nearestDistance = kMostEdits + 1;
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    const std::size_t distance = editDistance(key, mappings[position].name, kMostEdits);
    if (distance != 0 && distance < nearestDistance) {
      nearest = position;
      nearestDistance = distance;
    }
  }
  return nearest;
}
