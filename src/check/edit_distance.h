// Near misses of parameter names, for "did you mean".
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The edits that turn `a` into `b`: a byte put in, taken out, changed, or
// two neighbours swapped, as typing slips go. Counts no further than
// `limit` + 1, so that a far word costs little; a limit above 7 counts as 7.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit);

// The row whose name is one or two edits from `key` and not equal to it,
// the nearest, and of those the first in table order; or none.
std::optional<std::size_t> nearestParameter(std::string_view key);
