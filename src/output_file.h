// The table's output file: opened so that a failed write loses nothing, and
// checked until its last byte reached the file.
//
// Where the output names nothing yet, or a regular file with a single link,
// the table goes to a new file beside it, named after it, which replaces the
// output only once it is whole; until then a failure or a signal leaves the
// old file byte for byte as it was. Anything else is written in place:
// a symbolic link keeps its meaning, a device or FIFO stays what it is, a
// file with other links stays shared, and so does a folder that takes no new
// file. A cut regular file written in place is removed.
#pragma once

#include <sys/types.h>

#include <array>
#include <climits>
#include <cstdio>

// True when everything written to `stream` reached its file: a write error
// may show only at the flush, or only in the error flag of an earlier write.
bool flushedCleanly(std::FILE* stream);

struct OutputFile {
  std::FILE* stream = nullptr;
  const char* path = nullptr;
  // The new file that replaces `path` once whole; empty when writing in place.
  std::array<char, PATH_MAX> replacement{};
  // What was opened in place, so that only that file is ever removed.
  dev_t device = 0;
  ino_t inode = 0;
  bool identified = false;
};

// Opens `path` for the table. False when it cannot be opened.
bool openOutput(const char* path, OutputFile& output);

// Flushes and closes the output and, for a replacement, puts it in place.
// False when any of that failed; then nothing of the new table remains.
bool closeOutput(OutputFile& output);
