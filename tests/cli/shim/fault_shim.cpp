// Preloaded under the converter to make one kind of failure happen that a
// real file system rarely gives on demand. TARNVOX_FAULT holds one fault or
// several, separated by commas:
//   fclose  closing an output stream fails, though every write went through
//   ferror  an output stream's error flag is set, though flush and close work
//   pwrite PATTERN
//           the writes to output files, one letter each, the last letter
//           for all that follow: o goes through, h writes half of its
//           bytes, f fails with EIO and n with ENOSPC, both writing nothing
//   swap FROM TO
//           as the first write fails, the file FROM takes the name TO
//   symlink TARGET NAME
//           as the first write fails, a link to TARGET takes the name NAME
//   signal NAME
//           the signal NAME (TERM, SEGV, RTMIN+2, ...) is raised once, at
//           the first write to an output
//   segv    the first write to an output faults, storing to a read-only page
//   segv-rename
//           renaming faults so
//   created NAME
//           the signal NAME is raised as soon as a replacement was created
//   taken   the first name chosen for a replacement is taken already, by a
//           file that holds "taken"
//   mode FILE
//           each write to an output file appends the file's mode to FILE
//   pause FILE
//           the first write to an output file creates FILE and waits, up to
//           ten seconds, until it is gone
//   calls FILE
//           each fdatasync and renameat appends its name to FILE
//   waiting FILE
//           the first flock that finds the lock taken creates FILE, so that
//           a case knows the run is waiting for its turn
//   opening FILE
//           the first open of a file that exists for writing creates FILE
//           and waits, up to ten seconds, until it is gone, so that a case
//           can change the file between its reading and its writing
//   fchmod  setting a file's permission bits fails
//   fallocate
//           the file system cannot reserve room, as some cannot
//   renameat
//           renaming fails as it does onto a mount point
//   renameat-folder
//           renaming fails, and the name it was to replace is a folder now
// Outputs are descriptors and streams open for writing, other than
// standard error; output files are those of them that are regular files.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

// The words after `name` and a space in the fault of that name, or the
// empty string for a fault without words; null when there is no such fault.
const char* faultArguments(const char* name, std::array<char, 4096>& words) {
  const char* faults = std::getenv("TARNVOX_FAULT");
  const std::string_view wanted(name);
  for (std::string_view rest(faults == nullptr ? "" : faults); !rest.empty();) {
    const std::size_t comma = rest.find(',');
    const std::string_view fault = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (fault.substr(0, wanted.size()) != wanted ||
        (fault.size() > wanted.size() && fault[wanted.size()] != ' ')) {
      continue;
    }
    const std::string_view arguments = fault.substr(std::min(fault.size(), wanted.size() + 1));
    const std::size_t length = std::min(arguments.size(), words.size() - 1);
    std::memcpy(words.data(), arguments.data(), length);
    words[length] = '\0';
    return words.data();
  }
  return nullptr;
}

bool faultIs(const char* name) {
  std::array<char, 4096> words{};
  return faultArguments(name, words) != nullptr;
}

void logCall(const char* name) {
  std::array<char, 4096> words{};
  if (faultArguments("calls", words) != nullptr) {
    if (std::FILE* log = std::fopen(words.data(), "a"); log != nullptr) {
      std::fprintf(log, "%s\n", name);
      std::fclose(log);
    }
  }
}

int signalNamed(const char* name) {
  if (*name >= '0' && *name <= '9') {
    return static_cast<int>(std::strtol(name, nullptr, 10));
  }
  if (std::strncmp(name, "RTMIN+", 6) == 0) {
    return SIGRTMIN + static_cast<int>(std::strtol(name + 6, nullptr, 10));
  }
  if (std::strncmp(name, "RTMAX-", 6) == 0) {
    return SIGRTMAX - static_cast<int>(std::strtol(name + 6, nullptr, 10));
  }
  for (int signal = 1; signal < SIGRTMIN; ++signal) {
    const char* abbreviation = sigabbrev_np(signal);
    if (abbreviation != nullptr && std::strcmp(abbreviation, name) == 0) {
      return signal;
    }
  }
  return 0;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isOutputDescriptor(int fd) {
  return fd >= 0 && fd != 2 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
}

bool isOutput(std::FILE* stream) { return stream != nullptr && isOutputDescriptor(fileno(stream)); }

bool isOutputFile(int fd) {
  struct stat status {};
  return isOutputDescriptor(fd) && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// A real fault, not a raised signal: the kernel delivers it even where the
// signal is blocked, by ending the process. A store to a page that may only
// be read, which no sanitizer reports as undefined.
void faultOnReadOnlyPage() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page != MAP_FAILED) {
    *static_cast<volatile int*>(page) = 1;
  }
}

// The faults that strike once, at the first write to an output.
void atFirstWrite() {
  static bool struck = false;
  if (struck) {
    return;
  }
  struck = true;
  std::array<char, 4096> words{};
  if (faultArguments("signal", words) != nullptr) {
    raise(signalNamed(words.data()));
  }
  if (faultIs("segv")) {
    faultOnReadOnlyPage();
  }
}

// Creates the file `mark` and waits, up to ten seconds, until it is gone.
void markAndWait(const char* mark) {
  if (std::FILE* made = std::fopen(mark, "w"); made != nullptr) {
    std::fclose(made);
  }
  const struct timespec step = {0, 10'000'000};
  for (int i = 0; i < 1000 && access(mark, F_OK) == 0; ++i) {
    nanosleep(&step, nullptr);
  }
}

void atFirstFileWrite(int fd) {
  std::array<char, 4096> words{};
  if (faultArguments("mode", words) != nullptr) {
    struct stat status {};
    if (std::FILE* log = std::fopen(words.data(), "a"); log != nullptr && fstat(fd, &status) == 0) {
      std::fprintf(log, "%o\n", static_cast<unsigned>(status.st_mode & 07777));
      std::fclose(log);
    }
  }
  static bool paused = false;
  if (!paused && faultArguments("pause", words) != nullptr) {
    paused = true;
    markAndWait(words.data());
  }
}

// The renames that happen as the first write fails.
void atFirstFailure() {
  static bool failed = false;
  if (failed) {
    return;
  }
  failed = true;
  std::array<char, 4096> words{};
  std::array<char, 4096> from{};
  std::array<char, 4096> to{};
  if (faultArguments("swap", words) != nullptr &&
      std::sscanf(words.data(), "%4095s %4095s", from.data(), to.data()) == 2) {
    std::rename(from.data(), to.data());
  }
  if (faultArguments("symlink", words) != nullptr &&
      std::sscanf(words.data(), "%4095s %4095s", from.data(), to.data()) == 2) {
    std::array<char, 4200> made{};
    std::snprintf(made.data(), made.size(), "%s.link", to.data());
    if (symlink(from.data(), made.data()) == 0) {
      std::rename(made.data(), to.data());
    }
  }
}

// What the pattern of `pwrite PATTERN` says of the next write to a file.
char nextWriteLetter() {
  static std::size_t count = 0;
  std::array<char, 4096> pattern{};
  if (faultArguments("pwrite", pattern) == nullptr || pattern[0] == '\0') {
    return 'o';
  }
  const std::size_t length = std::strlen(pattern.data());
  return pattern[std::min(count++, length - 1)];
}

// pwrite64 takes a 64-bit offset also where off_t has 32 bits.
template <typename Offset>
ssize_t faultyPwrite(ssize_t (*real)(int, const void*, std::size_t, Offset), int fd,
                     const void* bytes, std::size_t size, Offset offset) {
  if (!isOutputFile(fd)) {
    return real(fd, bytes, size, offset);
  }
  atFirstWrite();
  atFirstFileWrite(fd);
  const char letter = nextWriteLetter();
  if (letter == 'h' && size > 1) {
    const ssize_t written = real(fd, bytes, size / 2, offset);
    atFirstFailure();
    return written;
  }
  if (letter == 'f' || letter == 'n' || letter == 'h') {
    atFirstFailure();
    errno = letter == 'n' ? ENOSPC : EIO;
    return -1;
  }
  return real(fd, bytes, size, offset);
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t pwrite(int fd, const void* bytes, std::size_t size, off_t offset) {
  static const auto real = next<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
  return faultyPwrite(real, fd, bytes, size, offset);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t pwrite64(int fd, const void* bytes, std::size_t size, off64_t offset) {
  static const auto real = next<ssize_t (*)(int, const void*, std::size_t, off64_t)>("pwrite64");
  return faultyPwrite(real, fd, bytes, size, offset);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* bytes, std::size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
  if (isOutputDescriptor(fd)) {
    atFirstWrite();
  }
  return real(fd, bytes, size);
}

namespace {

using Openat = int (*)(int, const char*, int, ...);

// The fault that strikes once, as a file that exists is first opened for
// writing.
void atFirstOpenForWriting() {
  static bool opened = false;
  std::array<char, 4096> mark{};
  if (!opened && faultArguments("opening", mark) != nullptr) {
    opened = true;
    markAndWait(mark.data());
  }
}

bool isReplacementName(const char* name) { return std::strncmp(name, ".tarnvox-", 9) == 0; }

int faultyOpenat(Openat real, int folder, const char* name, int flags, mode_t mode) {
  const bool creating = (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && isReplacementName(name);
  if ((flags & O_ACCMODE) != O_RDONLY && (flags & O_CREAT) == 0) {
    atFirstOpenForWriting();
  }
  static bool taken = false;
  if (creating && !taken && faultIs("taken")) {
    taken = true;
    const int planted = real(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (planted >= 0) {
      static const auto realWrite = next<ssize_t (*)(int, const void*, std::size_t)>("write");
      realWrite(planted, "taken\n", 6);
      close(planted);
    }
  }
  const int fd = real(folder, name, flags, mode);
  std::array<char, 4096> words{};
  if (creating && fd >= 0 && faultArguments("created", words) != nullptr) {
    raise(signalNamed(words.data()));
  }
  return fd;
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int openat(int folder, const char* name, int flags, ...) {
  static const auto real = next<Openat>("openat");
  std::va_list more;
  va_start(more, flags);
  const auto mode = static_cast<mode_t>((flags & O_CREAT) != 0 ? va_arg(more, int) : 0);
  va_end(more);
  return faultyOpenat(real, folder, name, flags, mode);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int openat64(int folder, const char* name, int flags, ...) {
  static const auto real = next<Openat>("openat64");
  std::va_list more;
  va_start(more, flags);
  const auto mode = static_cast<mode_t>((flags & O_CREAT) != 0 ? va_arg(more, int) : 0);
  va_end(more);
  return faultyOpenat(real, folder, name, flags, mode);
}

extern "C" int fclose(std::FILE* stream) {
  static const auto realFclose = next<int (*)(std::FILE*)>("fclose");
  const bool output = isOutput(stream);
  if (output) {
    atFirstWrite();
  }
  const int result = realFclose(stream);
  if (output && faultIs("fclose")) {
    errno = EIO;
    return EOF;
  }
  return result;
}

extern "C" int fflush(std::FILE* stream) {
  static const auto realFflush = next<int (*)(std::FILE*)>("fflush");
  if (isOutput(stream)) {
    atFirstWrite();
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

// The C library's last parameter is named `new`, a keyword here.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int renameat(int oldfd, const char* old, int newfd, const char* newName) {
  static const auto realRenameat = next<int (*)(int, const char*, int, const char*)>("renameat");
  logCall("renameat");
  if (faultIs("segv-rename")) {
    faultOnReadOnlyPage();
  }
  if (faultIs("renameat-folder")) {
    unlinkat(newfd, newName, 0);
    mkdirat(newfd, newName, 0755);
    errno = EBUSY;
    return -1;
  }
  if (faultIs("renameat")) {
    errno = EBUSY;
    return -1;
  }
  return realRenameat(oldfd, old, newfd, newName);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int fdatasync(int fd) {
  static const auto realFdatasync = next<int (*)(int)>("fdatasync");
  logCall("fdatasync");
  return realFdatasync(fd);
}

// The function has the name of the struct flock of <fcntl.h>, which it hides.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
extern "C" int flock(int fd, int operation) {
  static const auto realFlock = next<int (*)(int, int)>("flock");
  const int result = realFlock(fd, operation);
  static bool told = false;
  std::array<char, 4096> words{};
  if (result != 0 && errno == EWOULDBLOCK && !told && faultArguments("waiting", words) != nullptr) {
    told = true;
    // The caller reads errno after the mark is made.
    const int error = errno;
    if (std::FILE* mark = std::fopen(words.data(), "w"); mark != nullptr) {
      std::fclose(mark);
    }
    errno = error;
  }
  return result;
}
#pragma GCC diagnostic pop

extern "C" int fallocate(int fd, int mode, off_t offset, off_t len) {
  static const auto realFallocate = next<int (*)(int, int, off_t, off_t)>("fallocate");
  if (faultIs("fallocate")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return realFallocate(fd, mode, offset, len);
}
