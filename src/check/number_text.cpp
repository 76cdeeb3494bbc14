/*
 * Writes counts straight onto the caller's string, and doubles with ever more digits until strtod
 * reads the same value back.
 */
#include "check/number_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>

void appendNumber(std::string& out, std::size_t number) {
  char digits[24];  // NOLINT(modernize-avoid-c-arrays): to_chars's buffer
  const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
  // to_chars puts no NUL after the digits, so written.ptr marks their end.
  out.append(std::begin(digits), written.ptr);
}

std::string formatNumber(double number) { return shortestDecimal(number, 6); }

std::string shortestDecimal(double number, int fewestDigits) {
  char buffer[32];  // NOLINT(modernize-avoid-c-arrays): snprintf's buffer
  // Seventeen digits tell every double apart.
  for (int digits = fewestDigits; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, number);
    // 20000.001 prints as 20000 at six and seven digits, and matches at eight.
    if (std::strtod(buffer, nullptr) == number) {
      break;
    }
  }
  return buffer;
}
