/*
 * Both classes change the process's signal state when made and put back what they found when
 * destroyed, so overlapping instances of one class must end in reverse order.
 */
#include "output/ending_signals.h"

#include <algorithm>

namespace {

bool held(int signal) {
  // SIGSYS is absent from kFaultSignals, so it needs its own test.
  return signal != SIGSYS && std::none_of(kFaultSignals.begin(), kFaultSignals.end(),
                                          [signal](int fault) { return fault == signal; });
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

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t set = heldSignalSet();
  // This adds to the mask, so signals blocked before stay blocked after the destructor too.
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

FileSizeSignalIgnored::FileSizeSignalIgnored() {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(SIGXFSZ, &ignored, &previous_);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous_, nullptr); }
