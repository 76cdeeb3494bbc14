#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The signals that end a run from outside. While a replacement exists, each
// removes it and then ends the run as it would have without us.
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

// What the handler needs: only async-signal-safe data.
volatile std::sig_atomic_t replacementExists = 0;
std::array<char, PATH_MAX> replacementPath{};
std::array<struct sigaction, kEndingSignals.size()> previousActions{};

void removeReplacementAndEnd(int signal) {
  if (replacementExists != 0) {
    unlink(replacementPath.data());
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

// Blocks the ending signals for its lifetime, so that the handler never sees
// a name that is half made or already renamed.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = endingSignalSet();
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// A signal that the caller ignores stays ignored, as nohup wants.
void installHandlers() {
  struct sigaction action {};
  action.sa_handler = removeReplacementAndEnd;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], nullptr, &previousActions[i]);
    if (previousActions[i].sa_handler != SIG_IGN) {
      sigaction(kEndingSignals[i], &action, nullptr);
    }
  }
}

void restoreHandlers() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  }
}

// The new file is gone or in place: the handler has nothing left to remove.
// Called with the ending signals held.
void forgetReplacement(OutputFile& output) {
  replacementExists = 0;
  restoreHandlers();
  output.replacement[0] = '\0';
}

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Whether `path` may be replaced by a new file, and with which owner and
// permission bits. A file this process could not open for writing is not
// replaced either: renaming over it would get round its permissions.
bool replaceable(const char* path, struct stat& existing, bool& exists) {
  if (lstat(path, &existing) != 0) {
    exists = false;
    return errno == ENOENT;
  }
  exists = true;
  return S_ISREG(existing.st_mode) && existing.st_nlink == 1 &&
         faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

// Makes the new file beside `path` and gives it the bits that the output
// has, or that creating the output would have given. False, with nothing
// made, when the folder takes no new file.
bool openReplacement(const char* path, const struct stat& existing, bool exists,
                     OutputFile& output) {
  constexpr std::string_view kSuffix = ".XXXXXX";
  const std::size_t length = std::strlen(path);
  if (length + kSuffix.size() >= output.replacement.size()) {
    return false;
  }
  std::memcpy(output.replacement.data(), path, length);
  std::memcpy(output.replacement.data() + length, kSuffix.data(), kSuffix.size());
  output.replacement[length + kSuffix.size()] = '\0';

  const SignalsHeld held;
  const int fd = mkstemp(output.replacement.data());
  if (fd < 0) {
    output.replacement[0] = '\0';
    return false;
  }
  replacementPath = output.replacement;
  replacementExists = 1;
  installHandlers();

  mode_t mode = 0666 & ~currentUmask();
  if (exists) {
    // The owner first, as changing it may clear the set-id bits. Only root
    // may give the file another owner, and only a member the old group;
    // where that is refused the new file stays this process's own.
    [[maybe_unused]] const int ownerKept = fchown(fd, existing.st_uid, existing.st_gid);
    mode = existing.st_mode & 07777;
  }
  output.stream = fchmod(fd, mode) == 0 ? fdopen(fd, "w") : nullptr;
  if (output.stream == nullptr) {
    close(fd);
    unlink(output.replacement.data());
    forgetReplacement(output);
    return false;
  }
  return true;
}

bool openInPlace(const char* path, OutputFile& output) {
  output.stream = std::fopen(path, "w");
  if (output.stream == nullptr) {
    return false;
  }
  struct stat written {};
  output.identified = fstat(fileno(output.stream), &written) == 0;
  output.device = written.st_dev;
  output.inode = written.st_ino;
  return true;
}

// Removes a table that was cut short in place, but only the regular file
// that was opened for it: never a device, a FIFO or whatever a link points
// to, nor a file that took its name meanwhile.
void removeCutTable(const OutputFile& output) {
  struct stat now {};
  if (!output.identified || lstat(output.path, &now) != 0 || !S_ISREG(now.st_mode)) {
    return;
  }
  if (now.st_dev == output.device && now.st_ino == output.inode) {
    unlink(output.path);
  }
}

}  // namespace

bool flushedCleanly(std::FILE* stream) {
  const bool flushed = std::fflush(stream) == 0;
  return flushed && std::ferror(stream) == 0;
}

bool openOutput(const char* path, OutputFile& output) {
  output.path = path;
  struct stat existing {};
  bool exists = false;
  if (replaceable(path, existing, exists) && openReplacement(path, existing, exists, output)) {
    return true;
  }
  return openInPlace(path, output);
}

bool closeOutput(OutputFile& output) {
  const bool flushed = flushedCleanly(output.stream);
  const bool closed = std::fclose(output.stream) == 0;
  output.stream = nullptr;
  if (output.replacement[0] == '\0') {
    if (!(flushed && closed)) {
      removeCutTable(output);
    }
    return flushed && closed;
  }
  const SignalsHeld held;
  const bool placed = flushed && closed && std::rename(output.replacement.data(), output.path) == 0;
  if (!placed) {
    unlink(output.replacement.data());
  }
  forgetReplacement(output);
  return placed;
}
