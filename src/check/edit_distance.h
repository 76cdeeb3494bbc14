// Near misses of names, for "did you mean": of parameters, warning
// classes and options.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The edits that turn `a` into `b`: a byte put in, taken out, changed, or
// two neighbours swapped, as typing slips go. Counts no further than
// `limit` + 1, so that a far word costs little; a limit above 7 counts as 7.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit);

// `c` in lower case, if it is an ASCII capital: near names do not tell
// case apart.
constexpr char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Of the names that `nameOf` gives the rows of `rows`, the one within two
// edits of `word`: the nearest, and of those the first; or none.
template <typename Rows, typename NameOf>
std::optional<std::string_view> nearestName(std::string_view word, const Rows& rows,
                                            NameOf nameOf) {
  constexpr std::size_t kMostEdits = 2;
  std::optional<std::string_view> nearest;
  std::size_t nearestDistance = kMostEdits + 1;
  for (const auto& row : rows) {
    const std::string_view name = nameOf(row);
    const std::size_t distance = editDistance(word, name, kMostEdits);
    if (distance < nearestDistance) {
      nearest = name;
      nearestDistance = distance;
    }
  }
  return nearest;
}

// The row whose name is one or two edits from `key` and not equal to it,
// the nearest, and of those the first in table order; or none.
std::optional<std::size_t> nearestParameter(std::string_view key);
