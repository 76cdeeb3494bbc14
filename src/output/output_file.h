// The table's output file, written so that a failed write loses nothing and
// gives no one more access than the old file gave.
//
// A symbolic link is followed to the file it ends at. Where that names
// nothing yet, or a regular file with a single link, the table goes to a new
// file beside it, ".tarnvox-" and six characters, which takes the file's
// owner, group, permission bits and access ACL and replaces it only once it
// is whole. Where the new file cannot be made like the old one, or cannot
// be put in its place, and for a file with other links, the table is
// written in place: the old bytes that it overwrites are kept in memory and
// written back when a later write fails. A device or FIFO is simply written.
// A file that holds JSON, and the patch itself, are never written as a
// table; a patch is written only when it is laid out anew, over itself.
#pragma once

#include <sys/stat.h>

#include <cstddef>

enum class OutputOutcome {
  Written,     // the whole table stands at the output
  Failed,      // nothing was written, or what was is undone: the old output stands
  IsThePatch,  // the output is the patch that was read; not touched
  HoldsJson,   // the output holds JSON, likely a patch; not touched
  Changed,     // the patch to be laid out anew is gone, or was written since
               // it was read; not touched
  Emptied,     // a write in place failed and its old bytes could not be put
               // back: the file was emptied and dated 1970, but keeps its name
  Removed,     // the same, and the name was removed too
  Mixed,       // a patch written in place whose old bytes could not be put
               // back: it holds its new layout in part, the old in the rest
};

// Writes the `size` bytes of `table` to the output `path`. `patch` is the
// status of the patch that was read, or null.
OutputOutcome writeOutput(const char* path, const char* table, std::size_t size,
                          const struct stat* patch);

// Writes the `size` bytes of `text`, a patch laid out anew, over the patch at
// `path`, which `read` is the status of as it was read: with the guarantees
// of a table's output, and only where the name still leads to that file,
// of that length and not written since.
OutputOutcome rewritePatch(const char* path, const char* text, std::size_t size,
                           const struct stat& read);
