// Text read eight bytes at a time, as one 64-bit word whose lowest byte is
// the first: the reader, the matcher and the name hash all test many bytes
// with a few word operations; and the bits of a word counted.
#pragma once

#include <cstddef>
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

// Stores `word` at `at` as load8 reads it, its lowest byte first.
inline void store8(char* at, std::uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  std::memcpy(at, &word, sizeof word);
}

// The bits set in `bits`, summed in pairs, fours and bytes, and the bytes
// by one multiplication. __builtin_popcountll is a call to libgcc where the
// processor's baseline has no instruction for it, as x86-64's has not: in
// the typo search it took 8 % of the check of 1 MB of minified members
// (hyperfine, 29.3 ms, now 26.9).
constexpr std::size_t bitsSet(std::uint64_t bits) {
  bits -= (bits >> 1U) & 0x5555555555555555U;
  bits = (bits & 0x3333333333333333U) + ((bits >> 2U) & 0x3333333333333333U);
  bits = (bits + (bits >> 4U)) & 0x0F0F0F0F0F0F0F0FU;
  return static_cast<std::size_t>((bits * kOnes) >> 56U);
}
static_assert(bitsSet(0) == 0 && bitsSet(0x1F) == 5 && bitsSet(0x8000000000000001U) == 2 &&
                  bitsSet(~std::uint64_t{0}) == 64,
              "every bit counted once");
