// The signals that end a run from outside or by a fault: which they are,
// which of them may be held, and the two ways the output file's write
// deals with them, holding them and ignoring SIGXFSZ.
#pragma once

#include <array>
#include <csignal>

// Every signal that can be caught and whose default action ends the
// process, but SIGXFSZ, which is ignored instead (FileSizeSignalIgnored),
// and the real-time signals, which are added at run time. The first ones
// come from outside (a user, job control, a limit, a timer) and are held
// while a name is made or renamed and while a table is written in place.
// The faults' signals (SIGILL to SIGSYS) may come from the program itself:
// one raised by a fault while it is held ends the process at once, without
// the handler, so those are caught but never held.
inline constexpr std::array<int, 13> kHeldSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM,
                                                     SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
                                                     SIGPIPE, SIGIO,   SIGPWR};
// MIPS and SPARC have no SIGSTKFLT.
#ifdef SIGSTKFLT
inline constexpr std::array<int, 1> kStackFault = {SIGSTKFLT};
#else
inline constexpr std::array<int, 0> kStackFault = {};
#endif
inline constexpr std::array<int, 6> kFaultSignals = {SIGILL, SIGTRAP, SIGABRT,
                                                     SIGBUS, SIGFPE,  SIGSEGV};
static_assert(SIGSYS < NSIG && SIGPWR < NSIG, "every ending signal has an action slot");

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
