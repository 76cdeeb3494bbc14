// Preloaded under the converter to make one kind of write failure happen
// that a real file system rarely gives on demand. TARNVOX_FAULT chooses it:
//   fclose  closing an output stream fails, though every write went through
//   ferror  an output stream's error flag is set, though flush and close work
//   sighup, sigint, sigquit, sigterm
//           that signal arrives as an output stream is flushed or closed
//   fchmod  setting a file's permission bits fails
//   fdopen  a descriptor cannot be opened as a stream
//   fallocate
//           the file system cannot reserve room, as some cannot
//   renameat
//           renaming fails as it does onto a mount point
//   swap FROM TO
//           as an output stream is being closed, the file FROM takes the
//           name TO, and closing fails
// Output streams are those open for writing, other than standard error.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool faultIs(const char* name) {
  const char* fault = std::getenv("TARNVOX_FAULT");
  return fault != nullptr && std::strcmp(fault, name) == 0;
}

// The words after `name` and a space in TARNVOX_FAULT, or null.
const char* faultArguments(const char* name) {
  const char* fault = std::getenv("TARNVOX_FAULT");
  const std::size_t length = std::strlen(name);
  if (fault == nullptr || std::strncmp(fault, name, length) != 0 || fault[length] != ' ') {
    return nullptr;
  }
  return fault + length + 1;
}

struct SignalFault {
  const char* name;
  int signal;
};
constexpr std::array<SignalFault, 4> kSignalFaults = {
    {{"sighup", SIGHUP}, {"sigint", SIGINT}, {"sigquit", SIGQUIT}, {"sigterm", SIGTERM}}};

void raiseChosenSignal() {
  for (const SignalFault& fault : kSignalFaults) {
    if (faultIs(fault.name)) {
      raise(fault.signal);
    }
  }
}

// Renames the first word of `words` to the second.
void swapNames(const char* words) {
  std::array<char, 4096> from{};
  std::array<char, 4096> to{};
  if (std::sscanf(words, "%4095s %4095s", from.data(), to.data()) == 2) {
    std::rename(from.data(), to.data());
  }
}

bool isOutput(std::FILE* stream) {
  const int fd = fileno(stream);
  return fd >= 0 && fd != 2 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fclose(std::FILE* stream) {
  static const auto realFclose = next<int (*)(std::FILE*)>("fclose");
  const bool output = isOutput(stream);
  const char* swapped = faultArguments("swap");
  if (output) {
    raiseChosenSignal();
    if (swapped != nullptr) {
      swapNames(swapped);
    }
  }
  const int result = realFclose(stream);
  if (output && (faultIs("fclose") || swapped != nullptr)) {
    errno = EIO;
    return EOF;
  }
  return result;
}

extern "C" int fflush(std::FILE* stream) {
  static const auto realFflush = next<int (*)(std::FILE*)>("fflush");
  if (stream != nullptr && isOutput(stream)) {
    raiseChosenSignal();
  }
  return realFflush(stream);
}

extern "C" int ferror(std::FILE* stream) {
  static const auto realFerror = next<int (*)(std::FILE*)>("ferror");
  if (isOutput(stream) && faultIs("ferror")) {
    return 1;
  }
  return realFerror(stream);
}

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto realFchmod = next<int (*)(int, mode_t)>("fchmod");
  if (faultIs("fchmod")) {
    errno = EPERM;
    return -1;
  }
  return realFchmod(fd, mode);
}

extern "C" std::FILE* fdopen(int fd, const char* modes) {
  static const auto realFdopen = next<std::FILE* (*)(int, const char*)>("fdopen");
  if (faultIs("fdopen")) {
    errno = ENOMEM;
    return nullptr;
  }
  return realFdopen(fd, modes);
}

// The C library's last parameter is named `new`, a keyword here.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int renameat(int oldfd, const char* old, int newfd, const char* newName) {
  static const auto realRenameat = next<int (*)(int, const char*, int, const char*)>("renameat");
  if (faultIs("renameat")) {
    errno = EBUSY;
    return -1;
  }
  return realRenameat(oldfd, old, newfd, newName);
}

extern "C" int fallocate(int fd, int mode, off_t offset, off_t len) {
  static const auto realFallocate = next<int (*)(int, int, off_t, off_t)>("fallocate");
  if (faultIs("fallocate")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return realFallocate(fd, mode, offset, len);
}
