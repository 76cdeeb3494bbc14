// Preloaded under the converter to make one kind of write failure happen
// that a real file system rarely gives on demand. TARNVOX_FAULT chooses it:
//   fclose  closing an output stream fails, though every write went through
//   ferror  an output stream's error flag is set, though flush and close work
//   sigterm SIGTERM arrives as an output stream is being closed
// Output streams are those open for writing, other than standard error.
#include <dlfcn.h>
#include <fcntl.h>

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
  if (output && faultIs("sigterm")) {
    raise(SIGTERM);
  }
  const int result = realFclose(stream);
  if (output && faultIs("fclose")) {
    errno = EIO;
    return EOF;
  }
  return result;
}

extern "C" int ferror(std::FILE* stream) {
  static const auto realFerror = next<int (*)(std::FILE*)>("ferror");
  if (isOutput(stream) && faultIs("ferror")) {
    return 1;
  }
  return realFerror(stream);
}
