#include "line_scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "line_reader.h"

namespace {

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Reads the digits from `at` on into `digits` and gives the first non-digit.
// Beyond 19 digits `digits` wraps, and the caller no longer uses it.
const char* gatherDigits(const char* at, const char* end, std::uint64_t& digits) {
  for (; at != end && isDigit(*at); ++at) {
    digits = digits * 10 + static_cast<unsigned char>(*at - '0');
  }
  return at;
}

// The first '"' or NUL in [at, limit), or limit. Keys are some fifteen bytes
// long, so the search takes eight at a time, with the classic test for a zero
// byte in a word: a byte of (x - 0x01..) & ~x & 0x80.. is set first at the
// first zero byte of x.
const char* findQuoteOrNul(const char* at, const char* limit) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  constexpr std::uint64_t kQuotes = kOnes * '"';
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte must be the lowest");
  for (; limit - at >= 8; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t quotes = word ^ kQuotes;
    const std::uint64_t found =
        (((word - kOnes) & ~word) | ((quotes - kOnes) & ~quotes)) & kHighBits;
    if (found != 0) {
      return at + __builtin_ctzll(found) / 8;
    }
  }
  while (at != limit && *at != '"' && *at != '\0') {
    ++at;
  }
  return at;
}

// What may follow a plain number without the standard scan reading it as
// more of the number. Anything else, such as an exponent, is left to it.
bool endsPlainNumber(const char* at, const char* end) {
  if (at == end) {
    return true;
  }
  switch (*at) {
    case ',':
    case '}':
    case ']':
    case ' ':
    case '\t':
    case '\r':
    case '\n':
      return true;
    default:
      return false;
  }
}

// Longer numbers are rare enough to leave to sscanf.
constexpr std::ptrdiff_t kMaxPlainNumberChars = 40;

// A decimal of at most 19 digits fits the 64-bit integer; one at most 2^53
// is exact as a double, and so are the powers of ten up to 10^22.
constexpr std::ptrdiff_t kMaxExactDigits = 19;
constexpr std::uint64_t kMaxExactInteger = std::uint64_t{1} << 53U;
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

const char* skipScanSpace(const char* at, const char* end) {
  while (at != end && isScanSpace(*at)) {
    ++at;
  }
  return at;
}

// Reads a plain decimal from `start`: an optional minus, digits and an
// optional point with digits, followed by the end of the line or by a
// character that no number takes. False for anything else.
bool readPlainNumber(const char* start, const char* end, double& number) {
  const bool negative = start != end && *start == '-';
  const char* const integerStart = negative ? start + 1 : start;
  // The digits, gathered as an integer while it stays exact.
  std::uint64_t digits = 0;
  const char* at = gatherDigits(integerStart, end, digits);
  const auto integerDigits = at - integerStart;
  std::ptrdiff_t fractionDigits = 0;
  if (at != end && *at == '.') {
    const char* const fractionStart = at + 1;
    at = gatherDigits(fractionStart, end, digits);
    fractionDigits = at - fractionStart;
  }
  const auto digitCount = integerDigits + fractionDigits;
  if (digitCount == 0 || !endsPlainNumber(at, end) || at - start > kMaxPlainNumberChars) {
    return false;
  }
  if (digitCount <= kMaxExactDigits && digits <= kMaxExactInteger &&
      fractionDigits < static_cast<std::ptrdiff_t>(kExactPowersOfTen.size())) {
    // Both operands are exact, and one division rounds once: the result is
    // the correctly rounded value of the decimal.
    const double magnitude =
        static_cast<double>(digits) / kExactPowersOfTen[static_cast<std::size_t>(fractionDigits)];
    number = negative ? -magnitude : magnitude;
    return true;
  }
  // from_chars rounds exactly too, as the standard scan does.
  const auto [parsedEnd, error] = std::from_chars(start, at, number);
  return error == std::errc() && parsedEnd == at;
}

}  // namespace

FastScan scanCommonShape(std::string_view line, ScannedPair& pair) {
  if (line.empty() || line.front() == '\0') {
    return FastScan::NoPair;
  }
  if (line.front() != '"') {
    // Leading white space is the reader's business; here it means unsure.
    return isScanSpace(line.front()) ? FastScan::Unsure : FastScan::NoPair;
  }
  const char* const keyStart = line.data() + 1;
  const char* const end = line.data() + line.size();
  const char* const keyLimit = keyStart + std::min<std::size_t>(line.size() - 1, kMaxKeyChars + 1);
  const char* const keyEnd = findQuoteOrNul(keyStart, keyLimit);
  if (keyEnd == keyLimit || *keyEnd != '"' || keyEnd == keyStart) {
    return FastScan::Unsure;
  }
  const char* const colon = skipScanSpace(keyEnd + 1, end);
  if (colon == end || *colon != ':') {
    return FastScan::Unsure;
  }
  if (!readPlainNumber(skipScanSpace(colon + 1, end), end, pair.number)) {
    return FastScan::Unsure;
  }
  pair.key = {keyStart, static_cast<std::size_t>(keyEnd - keyStart)};
  return FastScan::Pair;
}

bool scanWithSscanf(std::string_view line, ScannedPair& pair) {
  std::array<char, kLineBufferSize> text{};
  const std::size_t length = std::min(line.size(), kMaxScanChars);
  std::memcpy(text.data(), line.data(), length);
  text[length] = '\0';
  // NOLINTNEXTLINE(cert-err34-c): the scan's rules are the patch format.
  if (std::sscanf(text.data(), R"( "%127[^"]" : %lf)", pair.keyBuffer.data(), &pair.number) != 2) {
    return false;
  }
  pair.key = {pair.keyBuffer.data(), std::strlen(pair.keyBuffer.data())};
  return true;
}

bool scanPairLine(std::string_view line, ScannedPair& pair) {
  line = line.substr(0, kMaxScanChars);
  switch (scanCommonShape(line, pair)) {
    case FastScan::Pair:
      return true;
    case FastScan::NoPair:
      return false;
    case FastScan::Unsure:
      return scanWithSscanf(line, pair);
  }
  return false;
}
