// The signals that end a run from outside, while a replacement output exists
// beside the output: each removes that file first and then ends the run as
// it would have without us, so only SIGKILL can leave it behind.
#pragma once

#include <csignal>

// Blocks the ending signals for its lifetime, so that the handler never sees
// a name that is half made or already renamed, and so that a table written
// in place is never cut by them.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld(EndingSignalsHeld&&) = delete;
  EndingSignalsHeld& operator=(EndingSignalsHeld&&) = delete;

 private:
  sigset_t previous_{};
};

// While `name` in the folder `folder` exists, an ending signal removes it.
// Both are called with the ending signals held.
void guardReplacement(int folder, const char* name);
void releaseReplacement();

// SIGXFSZ ignored for its lifetime: past a file-size limit a write then
// fails with EFBIG, a failure like any other, instead of killing the run.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored();
  ~FileSizeSignalIgnored();
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored(FileSizeSignalIgnored&&) = delete;
  FileSizeSignalIgnored& operator=(FileSizeSignalIgnored&&) = delete;

 private:
  struct sigaction previous_ {};
};
