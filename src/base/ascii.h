// Tests of ASCII bytes that the readings of both programs share: a patch is
// read byte by byte, whatever the locale says of its characters.
#pragma once

// Whether `c` is a decimal digit, '0' to '9'.
constexpr bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
