// Where an output path leads: the folder that holds the file to be written
// and the file's name in it. Symbolic links are followed one at a time, so
// that the file they end at is replaced in its own folder, and every name is
// taken relative to a descriptor of its folder, so that no path grows longer
// than the one given.
#pragma once

#include <sys/stat.h>

#include <array>
#include <climits>

struct OutputTarget {
  int folder = -1;  // an O_PATH descriptor, or -1
  std::array<char, NAME_MAX + 1> name{};
  // The name's own status (not followed) when `exists`.
  struct stat status {};
  bool exists = false;
  // A link in /proc, such as /dev/stdout's /proc/self/fd/1, names an open
  // file rather than a path: only the kernel can follow it, and the file is
  // written in place.
  bool byKernel = false;
};

// Finds the target of `path`. False when it cannot be written: a folder
// that is missing, a name that is no file's (".", "..", a trailing slash),
// too many links, or a link or FIFO that another user planted in a shared
// folder.
bool findOutputTarget(const char* path, OutputTarget& target);

void closeOutputTarget(OutputTarget& target);
