// Text read eight bytes at a time, as one 64-bit word whose lowest byte is
// the first: the reader, the matcher and the name hash all test many bytes
// with a few word operations.
#pragma once

#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__,
              "a word's bytes must lie in one order or the other");

inline constexpr std::uint64_t kOnes = 0x0101010101010101U;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080U;

// The eight bytes from `at` on; they must all be readable. A big-endian
// processor loads the first byte highest, so there the word is turned
// round: s390x does both with its one byte-reversed load.
inline std::uint64_t load8(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}
