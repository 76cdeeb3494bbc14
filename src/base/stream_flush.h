// Whether what a program wrote to a stream reached its file, for the
// converter's output and messages and for the checker's report alike.
#pragma once

#include <cstdio>

// True when everything written to `stream` reached its file: a write error
// may show only at the flush, or only in the error flag of an earlier write.
inline bool flushedCleanly(std::FILE* stream) {
  const bool flushed = std::fflush(stream) == 0;
  return flushed && std::ferror(stream) == 0;
}
