#include "reading/line_scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "base/ascii.h"
#include "base/binary64.h"
#include "base/line_format.h"
#include "base/words.h"
#include "reading/byte_masks.h"

namespace {

// The patch format's reading of a line, for sscanf. An array, not a view,
// so that the compilers check the arguments against it.
// NOLINTNEXTLINE(modernize-avoid-c-arrays)
constexpr char kPairFormat[] = R"( "%127[^"]" : %lf)";

// The width of the first conversion of `format`: the digits after its '%'.
constexpr std::size_t firstWidthOf(std::string_view format) {
  std::size_t width = 0;
  for (std::size_t at = format.find('%') + 1; at < format.size() && isDigit(format[at]); ++at) {
    width = width * 10 + static_cast<std::size_t>(format[at] - '0');
  }
  return width;
}
static_assert(firstWidthOf(kPairFormat) == kMaxKeyChars,
              "the key width of kPairFormat must be kMaxKeyChars, the longest key");

// Reads the digits from `at` on into `digits` and gives the first non-digit.
// Beyond 19 digits `digits` wraps, and the caller no longer uses it.
const char* gatherDigits(const char* at, const char* end, std::uint64_t& digits) {
  for (; at != end && isDigit(*at); ++at) {
    digits = digits * 10 + static_cast<unsigned char>(*at - '0');
  }
  return at;
}

// The number that the first `count` bytes of `word`, 1 to 8 digits, write:
// moved to the top so that the bytes below read as zeros, then joined into
// ever larger groups by three multiplications (the first digit is the
// lowest byte).
std::uint64_t digitsValue(std::uint64_t word, unsigned count) {
  // 64 - 8 * count, taken modulo 64 as the processor takes a shift anyway.
  std::uint64_t value = (word - kOnes * '0') << ((64U - 8U * count) & 63U);
  value = ((value & 0x0F0F0F0F0F0F0F0FU) * (10U * 256U + 1U)) >> 8U;
  value = ((value & 0x00FF00FF00FF00FFU) * (100U * 65536U + 1U)) >> 16U;
  return ((value & 0x0000FFFF0000FFFFU) * (10000U * 4294967296U + 1U)) >> 32U;
}

// The common number of at most eight digits, with or without a point, read
// from the digits' mask and two words at once: the word one byte on gives
// the digits after the point, so that one conversion reads both parts.
// False, with nothing read, for anything else; `end` must lie at least 16
// bytes past `at`.
bool readShortDigits(const char* at, const char*& after, std::uint64_t& digits,
                     std::ptrdiff_t& fractionDigits) {
  const std::uint32_t digitBits = digitMask(at);
  // Bits 16 and up of ~digitBits are set: the counts stop inside the sixteen.
  const auto integerCount = static_cast<unsigned>(__builtin_ctz(~digitBits));
  if (integerCount >= 8) {
    return false;
  }
  if (at[integerCount] != '.') {
    if (integerCount == 0) {
      return false;
    }
    digits = digitsValue(load8(at), integerCount);
    fractionDigits = 0;
    after = at + integerCount;
    return true;
  }
  const auto fractionCount =
      static_cast<unsigned>(__builtin_ctz(~(digitBits >> (integerCount + 1))));
  const unsigned count = integerCount + fractionCount;
  if (count == 0 || count > 8) {
    return false;
  }
  static constexpr std::array<std::uint64_t, 8> kLowBytes = {
      0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF};
  const std::uint64_t integerBytes = kLowBytes[integerCount];
  digits = digitsValue((load8(at) & integerBytes) | (load8(at + 1) & ~integerBytes), count);
  fractionDigits = fractionCount;
  after = at + integerCount + 1 + fractionCount;
  return true;
}

// The first '"' or control character (NUL and the newline among them) in
// [at, limit), or limit. Keys are some fifteen bytes long: one mask mostly
// finds the end.
const char* findQuoteOrControl(const char* at, const char* limit) {
  for (; limit - at >= 16; at += 16) {
    const std::uint32_t found = quoteOrControlMask(at);
    if (found != 0) {
      return at + __builtin_ctz(found);
    }
  }
  while (at != limit && *at != '"' && static_cast<unsigned char>(*at) >= ' ') {
    ++at;
  }
  return at;
}

// What may follow a plain number without the standard scan reading it as
// more of the number: a comma, a bracket, white space or the end (NUL).
// Anything else, such as an exponent, is left to it.
constexpr std::array<bool, 256> kEndsPlainNumber = [] {
  std::array<bool, 256> ends{};
  for (const char c : {',', '}', ']', ' ', '\t', '\r', '\n', '\0'}) {
    ends[static_cast<unsigned char>(c)] = true;
  }
  return ends;
}();

bool endsPlainNumber(char after) { return kEndsPlainNumber[static_cast<unsigned char>(after)]; }

bool endsPlainNumber(const char* at, const char* end) { return at == end || endsPlainNumber(*at); }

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
  const double magnitude = binary64::divide(
      static_cast<double>(digits), kExactPowersOfTen[static_cast<std::size_t>(fractionDigits)]);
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

// From the key's closing quote to the number's first character, or null
// when no colon follows the key.
const char* skipToNumber(const char* quote, const char* end) {
  const char* const colon = skipBlanks(quote + 1, end);
  if (colon == end || *colon != ':') {
    return nullptr;
  }
  return skipBlanks(colon + 1, end);
}

// What the common line holds after its key, `": ` and a number of at most
// eight digits, needs this much of the text from the closing quote on: the
// three, a minus sign and the sixteen bytes of the digits' mask.
constexpr std::ptrdiff_t kRoomForQuickTail = 3 + 1 + 16;

// Reads the common tail from the key's closing quote, with no bounds to
// check: gives the end of the number, or null for any other tail. Digits
// of at most eight are exact as an integer and as a double, and so is
// their power of ten.
const char* readQuickTail(const char* quote, double& number) {
  constexpr std::uint64_t kQuoteColonSpace = '"' | ':' << 8U | ' ' << 16U;
  if ((load8(quote) & 0xFFFFFFU) != kQuoteColonSpace) {
    return nullptr;
  }
  const bool negative = quote[3] == '-';
  const char* after = nullptr;
  std::uint64_t digits = 0;
  std::ptrdiff_t fractionDigits = 0;
  if (!readShortDigits(quote + 3 + (negative ? 1 : 0), after, digits, fractionDigits) ||
      !endsPlainNumber(*after)) {
    return nullptr;
  }
  number = exactDecimal(negative, digits, fractionDigits);
  return after;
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
  std::ptrdiff_t fractionDigits = 0;
  const char* at = gatherDigits(integerStart, end, digits);
  const std::ptrdiff_t integerDigits = at - integerStart;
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
  if (text.empty() || text.front() != '"') {
    // Leading white space is the reader's business; here it means unsure.
    return text.empty() || text.front() == '\0' || text.front() == '\n' ||
                   !isScanSpace(text.front())
               ? FastScan::NoPair
               : FastScan::Unsure;
  }
  const char* const keyStart = text.data() + 1;
  const char* const end = text.data() + text.size();
  const char* const keyLimit = keyStart + std::min<std::size_t>(text.size() - 1, kMaxKeyChars + 1);
  const char* const keyEnd = findQuoteOrControl(keyStart, keyLimit);
  if (keyEnd == keyLimit || *keyEnd != '"' || keyEnd == keyStart) {
    return FastScan::Unsure;
  }
  const char* numberEnd =
      end - keyEnd >= kRoomForQuickTail ? readQuickTail(keyEnd, pair.number) : nullptr;
  if (numberEnd == nullptr) {
    const char* const number = skipToNumber(keyEnd, end);
    numberEnd = number == nullptr ? nullptr : readPlainNumber(number, end, pair.number);
  }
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
  if (std::sscanf(text.data(), kPairFormat, pair.keyBuffer.data(), &pair.number) != 2) {
    return false;
  }
  pair.key = {pair.keyBuffer.data(), std::strlen(pair.keyBuffer.data())};
  return true;
}

bool scanPairLine(std::string_view line, ScannedPair& pair) {
  line = line.substr(0, kMaxScanChars);
  return scanLine(
      line, pair, [](const char*) {}, [line] { return line; });
}
