// The sixteen-byte masks, both ways of computing them, against the plain
// per-byte definitions: every byte value at every position, among
// neighbours that could carry or borrow into it.
#include "reading/byte_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

namespace {

using Bytes = std::array<char, 16>;

// The predicates take unsigned char so that bytes from 0x80 up compare as 128 to 255; as a signed
// char, 0x80 would be -128 and pass the test for being below 0x20.
bool isDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }
bool isQuoteOrControlByte(unsigned char c) { return c == '"' || c < 0x20; }
bool isNewlineByte(unsigned char c) { return c == '\n'; }
bool isControlByte(unsigned char c) { return c < 0x20; }

// Bit i of the result answers for bytes[i], so the first byte is the lowest bit and bits 16 to 31
// stay 0. A lone '7' at index 3 among spaces gives the digit mask 0x8.
template <typename Test>
std::uint32_t maskByBytes(const Bytes& bytes, Test test) {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (test(static_cast<unsigned char>(bytes[i]))) {
      mask |= std::uint32_t{1} << i;
    }
  }
  return mask;
}

// Compares whole 32-bit masks, so a stray bit above the sixteenth fails too. The expectations do
// not abort, so one bad array shows every function that gets it wrong.
void expectMasksOf(const Bytes& bytes) {
  const std::uint32_t digits = maskByBytes(bytes, isDigitByte);
  const std::uint32_t ends = maskByBytes(bytes, isQuoteOrControlByte);
  const std::uint32_t newlines = maskByBytes(bytes, isNewlineByte);
  const std::uint32_t controls = maskByBytes(bytes, isControlByte);
  EXPECT_EQ(byte_masks::by_words::digitMask(bytes.data()), digits);
  EXPECT_EQ(byte_masks::by_words::quoteOrControlMask(bytes.data()), ends);
  EXPECT_EQ(byte_masks::by_words::newlineMask(bytes.data()), newlines);
  EXPECT_EQ(byte_masks::by_words::controlMask(bytes.data()), controls);
#if defined(__SSE2__)
  EXPECT_EQ(byte_masks::by_sse2::digitMask(bytes.data()), digits);
  EXPECT_EQ(byte_masks::by_sse2::quoteOrControlMask(bytes.data()), ends);
  EXPECT_EQ(byte_masks::by_sse2::newlineMask(bytes.data()), newlines);
  EXPECT_EQ(byte_masks::by_sse2::controlMask(bytes.data()), controls);
#endif
  // The unqualified functions must give the same masks whether or not the SSE2 block above is
  // compiled in.
  EXPECT_EQ(digitMask(bytes.data()), digits);
  EXPECT_EQ(quoteOrControlMask(bytes.data()), ends);
  EXPECT_EQ(newlineMask(bytes.data()), newlines);
  EXPECT_EQ(controlMask(bytes.data()), controls);
}

// Among the backgrounds, 0xA2 and 0xB0 are the quote and '0' with the top bit set, which a
// computation that loses that bit would mistake for them.
TEST(ByteMasks, TellEveryByteAtEveryPosition) {
  // Backgrounds at the edges of the classes, where a carry or a borrow
  // from the byte under test would change its neighbours' answers.
  for (const char background : {'\0', '\t', '\n', '\v', '\x1F', ' ', '!', '#', '/', '0', '9', ':',
                                '\x7F', '\x80', '\xA2', '\xB0', '\xFF'}) {
    for (std::size_t position = 0; position < 16; ++position) {
      for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(testing::Message() << "background " << int{background} << ", byte " << value
                                        << " at " << position);
        Bytes bytes;
        bytes.fill(background);
        bytes[position] = static_cast<char>(value);
        expectMasksOf(bytes);
        // Stops at the first bad array, since the loops build 17 * 16 * 256 = 69632 of them and
        // one fault could fail in thousands.
        if (testing::Test::HasFailure()) {
          return;
        }
      }
    }
  }
}

// Mixes many different bytes in one array, where the test above has at most two distinct values.
TEST(ByteMasks, TellRandomBytes) {
  std::mt19937 random(16);  // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable on purpose
  // Draws int because the standard does not allow char types for this distribution; the cast below
  // narrows each draw to a byte.
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 100000 && !testing::Test::HasFailure(); ++i) {
    Bytes bytes;
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
    expectMasksOf(bytes);
  }
}

}  // namespace
