#include "output/replacement_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstring>

#include "output/ending_signals.h"

namespace {

// What the handler needs: only async-signal-safe data.
volatile std::sig_atomic_t guarded = 0;
int guardedFolder = -1;
std::array<char, NAME_MAX + 1> guardedName{};
std::array<struct sigaction, NSIG> previousActions{};

void removeReplacementAndEnd(int signal) {
  if (guarded != 0) {
    unlinkat(guardedFolder, guardedName.data(), 0);
  }
  // Back to the action from before: the default one, or a sanitizer's
  // report. Raised again, the signal is delivered as soon as the handler
  // returns, and ends the run as it would have; a fault raises itself again
  // at the same instruction.
  sigaction(signal, &previousActions[static_cast<std::size_t>(signal)], nullptr);
  raise(signal);
}

// A signal that the caller ignores stays ignored, as nohup wants. The
// handler is set and the old action read in one call, and an ignored one
// put back: the signals are held meanwhile, so none is caught in between.
void installHandlers() {
  struct sigaction action {};
  action.sa_handler = removeReplacementAndEnd;
  sigemptyset(&action.sa_mask);
  forEachEndingSignal([&action](int signal) {
    struct sigaction& previous = previousActions[static_cast<std::size_t>(signal)];
    sigaction(signal, &action, &previous);
    if (previous.sa_handler == SIG_IGN) {
      sigaction(signal, &previous, nullptr);
    }
  });
}

void restoreHandlers() {
  forEachEndingSignal([](int signal) {
    sigaction(signal, &previousActions[static_cast<std::size_t>(signal)], nullptr);
  });
}

}  // namespace

void guardReplacement(int folder, const char* name) {
  guardedFolder = folder;
  std::strncpy(guardedName.data(), name, guardedName.size() - 1);
  guarded = 1;
  installHandlers();
}

void releaseReplacement() {
  guarded = 0;
  restoreHandlers();
}
