#include "output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "output_target.h"
#include "replacement_guard.h"
#include "splitmix64.h"

namespace {

// A replacement's name: short, so that it fits beside any name, and marked
// as this program's, so that one left by SIGKILL is recognised.
constexpr std::string_view kReplacementPrefix = ".tarnvox-";
constexpr std::size_t kRandomCharacters = 6;
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
using ReplacementName = std::array<char, kReplacementPrefix.size() + kRandomCharacters + 1>;
static_assert(ReplacementName().size() <= NAME_MAX + 1, "a replacement's name fits in any folder");
// Names already taken are tried again, up to this many times.
constexpr int kNameTrials = 100;
// How often an output that other runs keep replacing is looked up.
constexpr int kLookups = 100;

// The access ACL as the kernel hands it over: four bytes, then eight for
// each entry. Room for a thousand entries; a larger one is kept by writing
// in place.
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr std::size_t kAclBytes = 4 + 8 * 1000;

enum class Replacement {
  Placed,   // the whole table replaced the output
  Failed,   // writing the table failed; nothing of it remains
  NotMade,  // no replacement like the old file could be made or put in
            // place; nothing of it remains and the output is untouched
};

// splitmix64: enough to make names of concurrent runs differ; O_EXCL, not
// the names' secrecy, keeps another user's file from being opened.
std::uint64_t nextRandom(std::uint64_t& state) { return splitmix64(state); }

std::uint64_t randomSeed() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20U) ^
         (static_cast<std::uint64_t>(getpid()) << 40U);
}

// Creates a file of a new name in `folder`, guarded so that an ending
// signal removes it. -1 when the folder takes no new file.
int createReplacement(int folder, mode_t mode, ReplacementName& name) {
  std::memcpy(name.data(), kReplacementPrefix.data(), kReplacementPrefix.size());
  name.back() = '\0';
  std::uint64_t state = randomSeed();
  const EndingSignalsHeld held;
  for (int trial = 0; trial < kNameTrials; ++trial) {
    std::uint64_t bits = nextRandom(state);
    for (std::size_t i = kReplacementPrefix.size(); i + 1 < name.size(); ++i) {
      const std::uint64_t count = kNameCharacters.size();
      name[i] = kNameCharacters[static_cast<std::size_t>(bits % count)];
      bits /= count;
    }
    const int fd =
        openat(folder, name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      guardReplacement(folder, name.data());
      return fd;
    }
    if (errno != EEXIST) {
      return -1;
    }
  }
  return -1;
}

void removeReplacement(int folder, const ReplacementName& name) {
  const EndingSignalsHeld held;
  unlinkat(folder, name.data(), 0);
  releaseReplacement();
}

// Puts the replacement in the output's place, or removes it.
bool placeReplacement(const OutputTarget& target, const ReplacementName& name) {
  const EndingSignalsHeld held;
  const bool placed = renameat(target.folder, name.data(), target.folder, target.name.data()) == 0;
  if (!placed) {
    unlinkat(target.folder, name.data(), 0);
  }
  releaseReplacement();
  return placed;
}

// Gives the replacement the old file's access ACL, or none where the old
// file has none (the folder's default ACL may have given it one).
bool copyAccessAcl(int replacement, int old) {
  std::array<char, kAclBytes> acl{};
  const ssize_t length = fgetxattr(old, kAccessAcl, acl.data(), acl.size());
  if (length >= 0) {
    return fsetxattr(replacement, kAccessAcl, acl.data(), static_cast<std::size_t>(length), 0) == 0;
  }
  if (errno != ENODATA && errno != ENOTSUP) {
    return false;
  }
  return fremovexattr(replacement, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// Gives the written replacement the old file's access ACL and permission
// bits, set-id and sticky bits included. False where any of them is refused
// or comes out otherwise: a set-id bit that the system drops is a change too.
bool likeOldFile(int replacement, int old, const struct stat& oldStatus) {
  const mode_t mode = oldStatus.st_mode & 07777;
  if (!copyAccessAcl(replacement, old) || fchmod(replacement, mode) != 0) {
    return false;
  }
  struct stat made {};
  return fstat(replacement, &made) == 0 && (made.st_mode & 07777) == mode;
}

// Writes the whole table and closes the stream, checking both.
bool writeWhole(std::FILE* stream, const char* table, std::size_t size) {
  const bool written = std::fwrite(table, 1, size, stream) == size && flushedCleanly(stream);
  const bool closed = std::fclose(stream) == 0;
  return written && closed;
}

// `old` is the output opened for writing, or -1 where there is no output yet.
Replacement replace(const OutputTarget& target, int old, const char* table, std::size_t size) {
  const bool replacing = old >= 0;
  ReplacementName name{};
  // A new output is created as the output itself would have been, so the
  // umask or the folder's default ACL decide its rights; a replacement is
  // private until it has the old file's.
  const int fd = createReplacement(target.folder, replacing ? 0600 : 0666, name);
  if (fd < 0) {
    return Replacement::NotMade;
  }
  // The old file's owner and group first: a replacement of this process's
  // user would give it the right to change the permissions of a file that
  // was not its own. Only root may give a file away, and only a member of a
  // group may give it that group.
  const bool owned = !replacing || fchown(fd, target.status.st_uid, target.status.st_gid) == 0;
  std::FILE* stream = owned ? fdopen(fd, "w") : nullptr;
  if (stream == nullptr) {
    close(fd);
    removeReplacement(target.folder, name);
    return Replacement::NotMade;
  }
  const bool written = std::fwrite(table, 1, size, stream) == size && flushedCleanly(stream);
  // The rights once the bytes are written: a write by a user without the
  // privilege to keep them clears the set-id bits.
  const bool alike = !written || !replacing || likeOldFile(fileno(stream), old, target.status);
  const bool closed = std::fclose(stream) == 0;
  if (!(written && closed && alike)) {
    removeReplacement(target.folder, name);
    return written && closed ? Replacement::NotMade : Replacement::Failed;
  }
  return placeReplacement(target, name) ? Replacement::Placed : Replacement::NotMade;
}

bool fitsUnderSizeLimit(std::size_t size) {
  struct rlimit limit {};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         size <= limit.rlim_cur;
}

// Gives the file back its old length where it has another.
void restoreLength(int fd, off_t length) {
  struct stat now {};
  if (fstat(fd, &now) == 0 && now.st_size != length) {
    [[maybe_unused]] const int restored = ftruncate(fd, length);
  }
}

// Makes sure that the new length fits before any old byte changes: within
// the file-size limit, and on the disk where the file system reserves room
// on demand. One that cannot reserve falls back on the order of the writes.
bool reserve(int fd, off_t oldLength, std::size_t size) {
  if (!fitsUnderSizeLimit(size)) {
    return false;
  }
  if (fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0 || errno == EOPNOTSUPP ||
      errno == ENOSYS) {
    return true;
  }
  restoreLength(fd, oldLength);
  return false;
}

bool writeAt(std::FILE* stream, off_t offset, const char* bytes, std::size_t size) {
  return fseeko(stream, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, size, stream) == size &&
         flushedCleanly(stream);
}

// A write clears the set-id bits where the writer lacks the privilege to
// keep them; where the system lets this process set them again, it does.
void keepSetIdBits(int fd, mode_t oldMode) {
  struct stat now {};
  if (fstat(fd, &now) == 0 && (now.st_mode & 07777) != (oldMode & 07777)) {
    [[maybe_unused]] const int kept = fchmod(fd, oldMode & 07777);
  }
}

// Removes the file cut short in place, but only while it still has the
// output's name: never a file that took that name meanwhile.
void removeIfStillNamed(const OutputTarget& target, const struct stat& written) {
  struct stat now {};
  if (fstatat(target.folder, target.name.data(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(now.st_mode) && now.st_dev == written.st_dev && now.st_ino == written.st_ino) {
    unlinkat(target.folder, target.name.data(), 0);
  }
}

// Overwrites the regular file open in `fd`. The bytes past its old end are
// written first; a failure there gives the file back its old length, and
// the old bytes are changed only once the rest fitted. Concurrent runs on
// one file take turns, and no ending signal cuts the table meanwhile.
bool overwrite(const OutputTarget& target, int fd, const char* table, std::size_t size) {
  flock(fd, LOCK_EX);
  struct stat file {};
  if (fstat(fd, &file) != 0) {
    return false;
  }
  const EndingSignalsHeld held;
  const off_t oldLength = file.st_size;
  const auto newLength = static_cast<off_t>(size);
  const auto overlap = static_cast<std::size_t>(std::min(oldLength, newLength));
  bool written = reserve(fd, oldLength, size);
  std::FILE* stream = nullptr;
  if (written) {
    const int streamFd = dup(fd);
    stream = streamFd >= 0 ? fdopen(streamFd, "w") : nullptr;
    if (stream == nullptr && streamFd >= 0) {
      close(streamFd);
    }
    written = stream != nullptr;
  }
  written = written && writeAt(stream, oldLength, table + overlap, size - overlap);
  const bool untouched = !written;
  written = written && writeAt(stream, 0, table, overlap) &&
            (newLength >= oldLength || ftruncate(fd, newLength) == 0);
  if (written) {
    keepSetIdBits(fd, file.st_mode);
  }
  const bool closed = stream == nullptr || std::fclose(stream) == 0;
  if (written && closed) {
    return true;
  }
  if (untouched) {
    restoreLength(fd, oldLength);
  } else {
    // A table cut or mixed with the old one must not pass for a whole one.
    [[maybe_unused]] const int emptied = ftruncate(fd, 0);
    removeIfStillNamed(target, file);
  }
  return false;
}

// Writes in place and closes `fd`: a regular file by overwrite(), anything
// else, a device or a FIFO, as a stream.
bool writeInPlace(const OutputTarget& target, int fd, const char* table, std::size_t size) {
  struct stat file {};
  if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
    const bool written = overwrite(target, fd, table, size);
    close(fd);
    return written;
  }
  std::FILE* stream = fdopen(fd, "w");
  if (stream == nullptr) {
    close(fd);
    return false;
  }
  return writeWhole(stream, table, size);
}

// Descriptors are opened without blocking, so that a FIFO put in the
// output's place meanwhile is not waited for, and then made blocking.
int blocking(int fd) {
  const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    if (fd >= 0) {
      close(fd);
    }
    return -1;
  }
  return fd;
}

// Opens the output that the target found, for writing, and only that file;
// `moved` tells that another took its name meanwhile. A FIFO is waited for
// until something reads it, as `cat >` would.
int openExisting(const OutputTarget& target, bool& moved) {
  const bool fifo = S_ISFIFO(target.status.st_mode);
  const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (fifo ? 0 : O_NONBLOCK);
  const int fd = blocking(openat(target.folder, target.name.data(), flags));
  struct stat opened {};
  moved = fd < 0 ? errno == ENOENT || errno == ELOOP
                 : fstat(fd, &opened) != 0 || opened.st_dev != target.status.st_dev ||
                       opened.st_ino != target.status.st_ino;
  if (fd >= 0 && moved) {
    close(fd);
    return -1;
  }
  return fd;
}

int openByKernel(const OutputTarget& target) {
  const int fd = openat(target.folder, target.name.data(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO) {
    return openat(target.folder, target.name.data(), O_WRONLY | O_CLOEXEC);
  }
  return blocking(fd);
}

enum class Outcome { Written, Failed, Moved };

Outcome writeTarget(const OutputTarget& target, const char* table, std::size_t size) {
  const auto outcome = [](bool written) { return written ? Outcome::Written : Outcome::Failed; };
  if (target.byKernel) {
    const int fd = openByKernel(target);
    return outcome(fd >= 0 && writeInPlace(target, fd, table, size));
  }
  if (!target.exists) {
    return outcome(replace(target, -1, table, size) == Replacement::Placed);
  }
  bool moved = false;
  const int fd = openExisting(target, moved);
  if (fd < 0) {
    return moved ? Outcome::Moved : Outcome::Failed;
  }
  // A file with other links is written in place, so that they all keep
  // sharing it.
  if (S_ISREG(target.status.st_mode) && target.status.st_nlink == 1) {
    switch (replace(target, fd, table, size)) {
      case Replacement::Placed:
        close(fd);
        return Outcome::Written;
      case Replacement::Failed:
        close(fd);
        return Outcome::Failed;
      case Replacement::NotMade:
        break;
    }
  }
  return outcome(writeInPlace(target, fd, table, size));
}

}  // namespace

bool flushedCleanly(std::FILE* stream) {
  const bool flushed = std::fflush(stream) == 0;
  return flushed && std::ferror(stream) == 0;
}

bool writeOutput(const char* path, const char* table, std::size_t size) {
  const FileSizeSignalIgnored overLimitFails;
  // A name that a concurrent run replaced between the lookup and the open
  // is looked up again.
  for (int lookup = 0; lookup < kLookups; ++lookup) {
    OutputTarget target;
    const Outcome outcome =
        findOutputTarget(path, target) ? writeTarget(target, table, size) : Outcome::Failed;
    closeOutputTarget(target);
    if (outcome != Outcome::Moved) {
      return outcome == Outcome::Written;
    }
  }
  return false;
}
