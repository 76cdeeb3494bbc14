// The table's output file, written so that a failed write loses nothing and
// gives no one more access than the old file gave.
//
// A symbolic link is followed to the file it ends at. Where that names
// nothing yet, or a regular file with a single link, the table goes to a new
// file beside it, ".tarnvox-" and six characters, which takes the file's
// owner, group, permission bits and access ACL and replaces it only once it
// is whole. Where the new file cannot be made like the old one, or cannot
// be put in its place, and for a file with other links, the table is
// written in place: its length is reserved first, the bytes past the old end
// go first, and the old bytes are overwritten only once the rest has
// fitted. A device or FIFO is simply written.
#pragma once

#include <cstddef>
#include <cstdio>

// True when everything written to `stream` reached its file: a write error
// may show only at the flush, or only in the error flag of an earlier write.
bool flushedCleanly(std::FILE* stream);

// Writes the `size` bytes of `table` to the output `path`. False when that
// failed; then the old output is as it was, unless a write in place failed
// after it had begun to change the old bytes, which empties that file and
// removes it where it still has its name.
bool writeOutput(const char* path, const char* table, std::size_t size);
