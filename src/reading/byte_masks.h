// Sixteen bytes of text classified at once, for the matcher's searches: bit
// i of a mask stands for the byte at `at + i`, and all sixteen must be
// readable. SSE2, which every x86-64 processor has, does it in a few
// instructions; elsewhere two 64-bit words give the same masks.
#pragma once

#include <cstdint>

#include "base/words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_masks {

// The high bit of each byte of `word` that lies in [low, high], high below
// 0x80. Each byte is tested on its own seven low bits, so that no carry
// runs into the next byte and every byte is told right, not only the first.
inline std::uint64_t inRange(std::uint64_t word, unsigned char low, unsigned char high) {
  const std::uint64_t sevenBits = word & ~kHighBits;
  const std::uint64_t atLeastLow = sevenBits + kOnes * (0x80U - low);
  const std::uint64_t aboveHigh = sevenBits + kOnes * (0x7FU - high);
  return atLeastLow & ~aboveHigh & ~word & kHighBits;
}

// The high bits of the eight bytes gathered into the eight low bits: each
// lands at bit 56 + i by a shift of its own, and no two shifted bits meet.
inline std::uint32_t gatherHighBits(std::uint64_t highBits) {
  return static_cast<std::uint32_t>(((highBits >> 7U) * 0x0102040810204080U) >> 56U);
}

// The mask of the sixteen bytes from the high bits that `highBitsOf` marks
// in each of their two words.
template <typename HighBits>
std::uint32_t maskByWords(const char* at, HighBits highBitsOf) {
  return gatherHighBits(highBitsOf(load8(at))) | gatherHighBits(highBitsOf(load8(at + 8))) << 8U;
}

// The masks themselves, the same by either way: bit i is set when at[i] is
// a digit, '0' to '9'; '"' or a control character, below ' ' (NUL and the
// newline are among them, so a search for the key's end stops at the
// line's); a newline.
namespace by_words {

inline std::uint32_t digitMask(const char* at) {
  return maskByWords(at, [](std::uint64_t word) { return inRange(word, '0', '9'); });
}

inline std::uint32_t quoteOrControlMask(const char* at) {
  return maskByWords(
      at, [](std::uint64_t word) { return inRange(word, 0, 0x1F) | inRange(word, '"', '"'); });
}

inline std::uint32_t newlineMask(const char* at) {
  return maskByWords(at, [](std::uint64_t word) { return inRange(word, '\n', '\n'); });
}

inline std::uint32_t controlMask(const char* at) {
  return maskByWords(at, [](std::uint64_t word) { return inRange(word, 0, 0x1F); });
}

}  // namespace by_words

#if defined(__SSE2__)
inline __m128i load16(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));  // NOLINT: the intrinsic's type
}

inline std::uint32_t maskOf(__m128i bytes) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
}

namespace by_sse2 {

// A digit less '0' is below 10; moved by 0x80, that is below -118 signed.
inline std::uint32_t digitMask(const char* at) {
  const __m128i moved = _mm_add_epi8(load16(at), _mm_set1_epi8(0x80 - '0'));
  return maskOf(_mm_cmplt_epi8(moved, _mm_set1_epi8(-128 + 10)));
}

// A control character is its own minimum with 0x1F.
inline std::uint32_t quoteOrControlMask(const char* at) {
  const __m128i bytes = load16(at);
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  return maskOf(_mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
}

inline std::uint32_t newlineMask(const char* at) {
  return maskOf(_mm_cmpeq_epi8(load16(at), _mm_set1_epi8('\n')));
}

inline std::uint32_t controlMask(const char* at) {
  const __m128i bytes = load16(at);
  return maskOf(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
}

}  // namespace by_sse2
#endif

}  // namespace byte_masks

// The way this processor takes.
#if defined(__SSE2__)
using byte_masks::by_sse2::controlMask;
using byte_masks::by_sse2::digitMask;
using byte_masks::by_sse2::newlineMask;
using byte_masks::by_sse2::quoteOrControlMask;
#else
using byte_masks::by_words::controlMask;
using byte_masks::by_words::digitMask;
using byte_masks::by_words::newlineMask;
using byte_masks::by_words::quoteOrControlMask;
#endif
