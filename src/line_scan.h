// Recognises the one kind of patch line that counts: a quoted key, a colon
// and a number, as in `  "osc0_gain": 1.5,`. Whatever follows the number is
// not looked at.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

inline constexpr std::size_t kMaxKeyChars = 127;

struct ScannedPair {
  std::array<char, kMaxKeyChars + 1> keyBytes{};  // NUL-terminated
  std::size_t keyLength = 0;
  double number = 0.0;

  [[nodiscard]] std::string_view key() const { return {keyBytes.data(), keyLength}; }
};

// True when `line` holds a pair, read exactly as
// sscanf(line, " \"%127[^\"]\" : %lf", key, &number) reports two
// conversions: the key is the raw bytes between the quotes (1 to 127 of
// them, escapes not decoded), and the number is anything the standard
// floating-point scan takes, hexadecimal, infinities and NaN included.
// A NUL in `line` ends it, as it would end a C string.
bool scanPairLine(std::string_view line, ScannedPair& pair);
