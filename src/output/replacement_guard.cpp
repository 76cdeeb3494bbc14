#include "output/replacement_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace {

// Every signal that can be caught and whose default action ends the
// process, but SIGXFSZ, which is ignored instead (FileSizeSignalIgnored),
// and the real-time signals, which are added at run time. The first ones
// come from outside (a user, job control, a limit, a timer) and are held
// while a name is made or renamed and while a table is written in place.
// The faults' signals (SIGILL to SIGSYS) may come from the program itself:
// one raised by a fault while it is held ends the process at once, without
// the handler, so those are caught but never held.
constexpr std::array<int, 13> kHeldSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM,
                                              SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
                                              SIGPIPE, SIGIO,   SIGPWR};
// MIPS and SPARC have no SIGSTKFLT.
#ifdef SIGSTKFLT
constexpr std::array<int, 1> kStackFault = {SIGSTKFLT};
#else
constexpr std::array<int, 0> kStackFault = {};
#endif
constexpr std::array<int, 6> kFaultSignals = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV};
static_assert(SIGSYS < NSIG && SIGPWR < NSIG, "every ending signal has an action slot");

// What the handler needs: only async-signal-safe data.
volatile std::sig_atomic_t guarded = 0;
int guardedFolder = -1;
std::array<char, NAME_MAX + 1> guardedName{};
std::array<struct sigaction, NSIG> previousActions{};

// The ending signals, real-time ones included, for `act` on each.
template <typename Act>
void forEachEndingSignal(Act act) {
  for (const int signal : kHeldSignals) {
    act(signal);
  }
  for (const int signal : kFaultSignals) {
    act(signal);
  }
  act(SIGSYS);
  // cppcheck-suppress knownEmptyContainer ; empty only where there is no SIGSTKFLT
  for (const int signal : kStackFault) {
    act(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    act(signal);
  }
}

bool held(int signal) {
  return signal != SIGSYS && std::none_of(kFaultSignals.begin(), kFaultSignals.end(),
                                          [signal](int fault) { return fault == signal; });
}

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

sigset_t heldSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  forEachEndingSignal([&set](int signal) {
    if (held(signal)) {
      sigaddset(&set, signal);
    }
  });
  return set;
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

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t set = heldSignalSet();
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
