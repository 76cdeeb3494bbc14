// What a patch's first bytes tell of its encoding: the marks that may open
// it, U+FEFF as UTF-8 writes it and as UTF-16 does, little end first and big
// end first; and UTF-16 without a mark.
#pragma once

#include <string_view>

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

// A JSON text starts with a character below 128, so in UTF-16 one byte of
// its first unit is zero: the first unit tells the order when no mark does.
constexpr TextEncoding encodingOf(std::string_view text) {
  const std::string_view first = text.substr(0, 2);
  if (first == kUtf16LittleEndianMark) {
    return TextEncoding::Utf16LittleEndian;
  }
  if (first == kUtf16BigEndianMark) {
    return TextEncoding::Utf16BigEndian;
  }
  if (first.size() == 2 && first[0] != '\0' && first[1] == '\0') {
    return TextEncoding::Utf16LittleEndian;
  }
  if (first.size() == 2 && first[0] == '\0' && first[1] != '\0') {
    return TextEncoding::Utf16BigEndian;
  }
  return TextEncoding::Utf8;
}
