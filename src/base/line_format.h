// What a line of a patch is, for the line reader that cuts the patch into
// lines and for the scanner that reads a pair from one: how much of a line
// counts, how long a key may be, and what white space is.
#pragma once

#include <cstddef>
#include <cstdint>

// One read of a line takes at most kMaxScanChars characters, as a buffer of
// kLineBufferSize with its terminator.
inline constexpr std::size_t kLineBufferSize = 512;
inline constexpr std::size_t kMaxScanChars = kLineBufferSize - 1;

// The longest key a line may hold, in bytes: the bound of the table's names,
// of the scan's key buffer and of its sscanf format's width, which
// line_scan.cpp holds to it.
inline constexpr std::size_t kMaxKeyChars = 127;

// The white space that the scan skips: that of isspace in the C locale.
constexpr bool isScanSpace(char c) {
  constexpr std::uint64_t kSpaces =
      std::uint64_t{1} << ' ' | 1U << '\t' | 1U << '\n' | 1U << '\v' | 1U << '\f' | 1U << '\r';
  return static_cast<unsigned char>(c) <= ' ' &&
         ((kSpaces >> static_cast<unsigned char>(c)) & 1U) != 0;
}
