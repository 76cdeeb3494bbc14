#include "line_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "line_reader.h"

bool scanPairLine(std::string_view line, ScannedPair& pair) {
  std::array<char, kLineBufferSize> text{};
  const std::size_t length = std::min(line.size(), text.size() - 1);
  std::memcpy(text.data(), line.data(), length);
  text[length] = '\0';
  // NOLINTNEXTLINE(cert-err34-c): the scan's rules are the patch format.
  if (std::sscanf(text.data(), R"( "%127[^"]" : %lf)", pair.keyBytes.data(), &pair.number) != 2) {
    return false;
  }
  pair.keyLength = std::strlen(pair.keyBytes.data());
  return true;
}
