#include "line_scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "line_reader.h"

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101U;
constexpr std::uint64_t kHighBits = 0x8080808080808080U;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte must be the lowest");

std::uint64_t load8(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Reads the digits from `at` on into `digits` and gives the first non-digit.
// Beyond 19 digits `digits` wraps, and the caller no longer uses it.
const char* gatherDigits(const char* at, const char* end, std::uint64_t& digits) {
  for (; at != end && isDigit(*at); ++at) {
    digits = digits * 10 + static_cast<unsigned char>(*at - '0');
  }
  return at;
}

// Eight bytes at a time: a byte is a digit when its upper half is 3 both as
// it is and with 6 added. Gives how many of the first bytes are digits.
unsigned leadingDigits(std::uint64_t word) {
  constexpr std::uint64_t kUpperHalves = 0xF0F0F0F0F0F0F0F0U;
  constexpr std::uint64_t kDigitHalves = kOnes * 0x30;
  const std::uint64_t notDigits =
      ((word & kUpperHalves) ^ kDigitHalves) | (((word + kOnes * 6) & kUpperHalves) ^ kDigitHalves);
  return notDigits == 0 ? 8U : static_cast<unsigned>(__builtin_ctzll(notDigits)) / 8U;
}

// The number that the first `count` bytes of `word`, 1 to 8 digits, write:
// moved to the top so that the bytes below read as zeros, then joined into
// ever larger groups by three multiplications (the first digit is the
// lowest byte).
std::uint64_t digitsValue(std::uint64_t word, unsigned count) {
  std::uint64_t value = (word - kOnes * '0') << (8U * (8U - count));
  value = ((value & 0x0F0F0F0F0F0F0F0FU) * (10U * 256U + 1U)) >> 8U;
  value = ((value & 0x00FF00FF00FF00FFU) * (100U * 65536U + 1U)) >> 16U;
  return ((value & 0x0000FFFF0000FFFFU) * (10000U * 4294967296U + 1U)) >> 32U;
}

// The common number of at most eight digits, with or without a point, read
// from two words at once: the point is cut out and both parts joined, so
// that one conversion reads them. False, with nothing read, for anything
// else; `end` must lie at least 16 bytes past `at`.
bool readShortDigits(const char* at, const char*& after, std::uint64_t& digits,
                     std::ptrdiff_t& integerDigits, std::ptrdiff_t& fractionDigits) {
  const std::uint64_t integerWord = load8(at);
  const unsigned integerCount = leadingDigits(integerWord);
  if (integerCount == 8) {
    return false;
  }
  if (at[integerCount] != '.') {
    if (integerCount == 0) {
      return false;
    }
    digits = digitsValue(integerWord, integerCount);
    integerDigits = integerCount;
    fractionDigits = 0;
    after = at + integerCount;
    return true;
  }
  const std::uint64_t fractionWord = load8(at + integerCount + 1);
  const unsigned fractionCount = leadingDigits(fractionWord);
  const unsigned count = integerCount + fractionCount;
  if (count == 0 || count > 8 || fractionCount == 8) {
    return false;
  }
  const std::uint64_t integerBytes =
      integerCount == 0 ? 0 : integerWord & (~std::uint64_t{0} >> (8U * (8U - integerCount)));
  digits = digitsValue(integerBytes | fractionWord << (8U * integerCount), count);
  integerDigits = integerCount;
  fractionDigits = fractionCount;
  after = at + integerCount + 1 + fractionCount;
  return true;
}

// The first '"' or control character (NUL and the newline among them) in
// [at, limit), or limit. Keys are some fifteen bytes long, so the search
// takes eight at a time, with the classic test for a byte below a bound in a
// word: a byte of (x - 0x20..) & ~x & 0x80.. is set first at the first byte
// of x below 0x20, and a quote is such a byte of x ^ 0x22..
const char* findQuoteOrControl(const char* at, const char* limit) {
  constexpr std::uint64_t kQuotes = kOnes * '"';
  constexpr std::uint64_t kSpaces = kOnes * ' ';
  for (; limit - at >= 8; at += 8) {
    const std::uint64_t word = load8(at);
    const std::uint64_t quotes = word ^ kQuotes;
    const std::uint64_t found =
        (((word - kSpaces) & ~word) | ((quotes - kOnes) & ~quotes)) & kHighBits;
    if (found != 0) {
      return at + __builtin_ctzll(found) / 8;
    }
  }
  while (at != limit && *at != '"' && static_cast<unsigned char>(*at) >= ' ') {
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

// The decimal with these digits and this many of them after the point, for
// digits and a power of ten that are both exact as doubles: one division
// rounds once, so the result is the correctly rounded value of the decimal.
double exactDecimal(bool negative, std::uint64_t digits, std::ptrdiff_t fractionDigits) {
  const double magnitude =
      static_cast<double>(digits) / kExactPowersOfTen[static_cast<std::size_t>(fractionDigits)];
  return negative ? -magnitude : magnitude;
}

// Blanks between the key, the colon and the number. A newline ends the line
// rather than being skipped; rarer white space is left to sscanf.
const char* skipBlanks(const char* at, const char* end) {
  while (at != end && (*at == ' ' || *at == '\t')) {
    ++at;
  }
  return at;
}

// Reads a plain decimal from `start`: an optional minus, digits and an
// optional point with digits, followed by the end of the line or by a
// character that no number takes. Gives the end of the number, or null for
// anything else.
const char* readPlainNumber(const char* start, const char* end, double& number) {
  const bool negative = start != end && *start == '-';
  const char* const integerStart = negative ? start + 1 : start;
  // The digits, gathered as an integer while it stays exact.
  std::uint64_t digits = 0;
  const char* at = integerStart;
  std::ptrdiff_t integerDigits = 0;
  std::ptrdiff_t fractionDigits = 0;
  if (end - integerStart >= 16 &&
      readShortDigits(integerStart, at, digits, integerDigits, fractionDigits)) {
    // At most eight digits: exact as an integer and as a double, and so is
    // the power of ten.
    if (!endsPlainNumber(at, end)) {
      return nullptr;
    }
    number = exactDecimal(negative, digits, fractionDigits);
    return at;
  }
  at = gatherDigits(integerStart, end, digits);
  integerDigits = at - integerStart;
  if (at != end && *at == '.') {
    const char* const fractionStart = at + 1;
    at = gatherDigits(fractionStart, end, digits);
    fractionDigits = at - fractionStart;
  }
  const auto digitCount = integerDigits + fractionDigits;
  if (digitCount == 0 || !endsPlainNumber(at, end) || at - start > kMaxPlainNumberChars) {
    return nullptr;
  }
  if (digitCount <= kMaxExactDigits && digits <= kMaxExactInteger &&
      fractionDigits < static_cast<std::ptrdiff_t>(kExactPowersOfTen.size())) {
    number = exactDecimal(negative, digits, fractionDigits);
    return at;
  }
  // from_chars rounds exactly too, as the standard scan does.
  const auto [parsedEnd, error] = std::from_chars(start, at, number);
  return error == std::errc() && parsedEnd == at ? at : nullptr;
}

}  // namespace

FastScan scanCommonShape(std::string_view text, ScannedPair& pair) {
  if (text.empty() || text.front() == '\0' || text.front() == '\n') {
    return FastScan::NoPair;
  }
  if (text.front() != '"') {
    // Leading white space is the reader's business; here it means unsure.
    return isScanSpace(text.front()) ? FastScan::Unsure : FastScan::NoPair;
  }
  const char* const keyStart = text.data() + 1;
  const char* const end = text.data() + text.size();
  const char* const keyLimit = keyStart + std::min<std::size_t>(text.size() - 1, kMaxKeyChars + 1);
  const char* const keyEnd = findQuoteOrControl(keyStart, keyLimit);
  if (keyEnd == keyLimit || *keyEnd != '"' || keyEnd == keyStart) {
    return FastScan::Unsure;
  }
  // Mostly the colon follows the key at once, and one space follows it.
  const char* const colon =
      keyEnd + 1 != end && keyEnd[1] == ':' ? keyEnd + 1 : skipBlanks(keyEnd + 1, end);
  if (colon == end || *colon != ':') {
    return FastScan::Unsure;
  }
  const char* const number =
      colon + 2 < end && colon[1] == ' ' && colon[2] != ' ' && colon[2] != '\t'
          ? colon + 2
          : skipBlanks(colon + 1, end);
  const char* const numberEnd = readPlainNumber(number, end, pair.number);
  if (numberEnd == nullptr) {
    return FastScan::Unsure;
  }
  pair.key = {keyStart, static_cast<std::size_t>(keyEnd - keyStart)};
  pair.rest = numberEnd;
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
