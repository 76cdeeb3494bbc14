#include "replacement_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>

namespace {

// Every signal whose default action ends the process and that a user, a
// job control or a limit sends: the keyboard's, kill's, timeout's and the
// timers'. SIGXFSZ is ignored instead (FileSizeSignalIgnored); SIGPIPE does
// not come from a regular file; the faults' signals (SIGSEGV and the like)
// are left to the default and to the sanitizers' handlers.
constexpr std::array<int, 10> kEndingSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM,
                                                SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// What the handler needs: only async-signal-safe data.
volatile std::sig_atomic_t guarded = 0;
int guardedFolder = -1;
std::array<char, NAME_MAX + 1> guardedName{};
std::array<struct sigaction, kEndingSignals.size()> previousActions{};

void removeReplacementAndEnd(int signal) {
  if (guarded != 0) {
    unlinkat(guardedFolder, guardedName.data(), 0);
  }
  // Back to the default action; the signal, raised again, is delivered as
  // soon as the handler returns and ends the run as it would have.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

sigset_t endingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) {
    sigaddset(&set, signal);
  }
  return set;
}

// A signal that the caller ignores stays ignored, as nohup wants. The
// handler is set and the old action read in one call, and an ignored one
// put back: the signals are held meanwhile, so none is caught in between.
void installHandlers() {
  struct sigaction action {};
  action.sa_handler = removeReplacementAndEnd;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &action, &previousActions[i]);
    if (previousActions[i].sa_handler == SIG_IGN) {
      sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    }
  }
}

void restoreHandlers() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  }
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t set = endingSignalSet();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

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

FileSizeSignalIgnored::FileSizeSignalIgnored() {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(SIGXFSZ, &ignored, &previous_);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous_, nullptr); }
