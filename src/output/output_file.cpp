#include "output/output_file.h"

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
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string_view>

#include "base/splitmix64.h"
#include "base/text_encoding.h"
#include "output/ending_signals.h"
#include "output/output_target.h"
#include "output/replacement_guard.h"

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

// Waits, in steps of kPause: for the lock of a file written in place, which
// another user may hold for ever, a few seconds; for a lease, which the
// kernel breaks by itself after /proc/sys/fs/lease-break-time (45 s by
// default), as long as `cat >` would wait, and a little more.
constexpr struct timespec kPause = {0, 10'000'000};
constexpr int kLockPauses = 300;
constexpr int kLeasePauses = 6000;

// The access ACL as the kernel hands it over: four bytes, then eight for
// each entry. Room for a thousand entries; a larger one is kept by writing
// in place.
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr std::size_t kAclBytes = 4 + 8 * 1000;

// How much of a file is read at a time to see whether it holds JSON.
constexpr std::size_t kLookAhead = 4096;

enum class Result {
  Written,
  Failed,
  Moved,
  IsThePatch,
  HoldsJson,
  Changed,
  Emptied,
  Removed,
  Mixed,
};

// What the output may be: for a table, anything but a patch; for a patch
// laid out anew, just the file that was read, as it was read.
struct Guard {
  const struct stat* patch = nullptr;  // as it was read, or null where unknown
  bool rewriting = false;
};

enum class Replacement {
  Placed,   // the whole table replaced the output
  Changed,  // a patch to be laid out anew was written meanwhile, or lost its
            // name; the replacement is removed
  Failed,   // writing the table failed; nothing of it remains
  NotMade,  // no replacement like the old file could be made or put in
            // place; nothing of it remains and the output is untouched
};

void pause() { nanosleep(&kPause, nullptr); }

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the file that was read as `read` is still as it was then: the
// same file, of the same length, not written since.
bool unchangedSince(const struct stat& opened, const struct stat& read) {
  return S_ISREG(opened.st_mode) && sameFile(opened, read) && opened.st_size == read.st_size &&
         opened.st_mtim.tv_sec == read.st_mtim.tv_sec &&
         opened.st_mtim.tv_nsec == read.st_mtim.tv_nsec;
}

// splitmix64: enough to make names of concurrent runs differ; O_EXCL, not
// the names' secrecy, keeps another user's file from being opened.
std::uint64_t nextRandom(std::uint64_t& state) { return splitmix64(state); }

std::uint64_t randomStart() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20U) ^
         (static_cast<std::uint64_t>(getpid()) << 40U);
}

// Writes all `size` bytes at `offset`; `written` counts those that reached
// the file, also when a later write failed.
bool writeAllAt(int fd, const char* bytes, std::size_t size, off_t offset, std::size_t& written) {
  written = 0;
  while (written < size) {
    const ssize_t count =
        pwrite(fd, bytes + written, size - written, offset + static_cast<off_t>(written));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

bool readAllAt(int fd, char* bytes, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// A FIFO's or a device's writes, which have no offset.
bool writeAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = write(fd, bytes + done, size - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// Creates a file of a new name in `folder`, guarded so that an ending
// signal removes it. -1 when the folder takes no new file.
int createReplacement(int folder, mode_t mode, ReplacementName& name) {
  std::memcpy(name.data(), kReplacementPrefix.data(), kReplacementPrefix.size());
  name.back() = '\0';
  std::uint64_t state = randomStart();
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

// Whether the output's name, not followed, still leads to the file read as
// `read`, unchanged since.
bool nameStillUnchanged(const OutputTarget& target, const struct stat& read) {
  struct stat now {};
  return fstatat(target.folder, target.name.data(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         unchangedSince(now, read);
}

// `old` is the output opened for writing, or -1 where there is no output yet.
Replacement replace(const OutputTarget& target, int old, const char* table, std::size_t size,
                    const Guard& guard) {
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
  if (replacing && fchown(fd, target.status.st_uid, target.status.st_gid) != 0) {
    close(fd);
    removeReplacement(target.folder, name);
    return Replacement::NotMade;
  }
  // The bytes reach the disk before the name does: after a power loss the
  // name holds the old table or the whole new one, never an empty file that
  // looks newer than its patch.
  std::size_t done = 0;
  const bool written = writeAllAt(fd, table, size, 0, done) && fdatasync(fd) == 0;
  // The rights once the bytes are written: a write by a user without the
  // privilege to keep them clears the set-id bits.
  const bool alike = !written || !replacing || likeOldFile(fd, old, target.status);
  const bool closed = close(fd) == 0;
  if (!(written && closed && alike)) {
    removeReplacement(target.folder, name);
    return written && closed ? Replacement::NotMade : Replacement::Failed;
  }
  // A patch that an editor saved while its new layout was written and
  // synced keeps what the editor saved. What a save does between this look
  // and the rename, a few microseconds, is lost all the same.
  if (guard.rewriting && !nameStillUnchanged(target, *guard.patch)) {
    removeReplacement(target.folder, name);
    return Replacement::Changed;
  }
  return placeReplacement(target, name) ? Replacement::Placed : Replacement::NotMade;
}

bool fitsUnderSizeLimit(std::size_t size) {
  struct rlimit limit {};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         size <= limit.rlim_cur;
}

// Reserves the new length on the disk where the file system reserves room
// on demand. One that cannot reserve, and a copy-on-write one, which
// reserves nothing for bytes that exist already, leave the old bytes to be
// put back after a failed write.
bool reserve(int fd, std::size_t size) {
  return fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0 || errno == EOPNOTSUPP ||
         errno == ENOSYS;
}

// The old file's length and times, after a write that failed.
void restoreLengthAndTimes(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) == 0 && now.st_size != old.st_size) {
    [[maybe_unused]] const int restored = ftruncate(fd, old.st_size);
  }
  // Only the file's owner may set its times; for another user the file
  // keeps the time of the failed write.
  const std::array<struct timespec, 2> times = {old.st_atim, old.st_mtim};
  [[maybe_unused]] const int dated = futimens(fd, times.data());
}

// A write clears the set-id bits where the writer lacks the privilege to
// keep them; where the system lets this process set again those that it
// cleared, it does, and leaves every other bit as it now stands.
void restoreClearedSetIdBits(int fd, mode_t oldMode) {
  struct stat now {};
  const mode_t cleared = oldMode & (S_ISUID | S_ISGID);
  if (fstat(fd, &now) == 0 && (now.st_mode & cleared) != cleared) {
    [[maybe_unused]] const int kept = fchmod(fd, (now.st_mode & 07777) | cleared);
  }
}

// Whether the output's name still leads to `file`, not followed: a link or
// another file that took the name is not it.
bool stillNamed(const OutputTarget& target, const struct stat& file) {
  struct stat now {};
  return fstatat(target.folder, target.name.data(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(now.st_mode) && sameFile(now, file);
}

// A table cut or mixed with the old one must not pass for a whole one, nor
// for one newer than its patch: the file is emptied and dated 1970, so that
// make rebuilds it, and its name removed where this process may.
Result markDamaged(const OutputTarget& target, int fd, const struct stat& file) {
  [[maybe_unused]] const int emptied = ftruncate(fd, 0);
  const std::array<struct timespec, 2> epoch = {};
  [[maybe_unused]] const int dated = futimens(fd, epoch.data());
  if (!target.byKernel && stillNamed(target, file) &&
      unlinkat(target.folder, target.name.data(), 0) == 0) {
    return Result::Removed;
  }
  return Result::Emptied;
}

// Takes the file's lock within a few seconds; a file system without locks
// has no turns to take.
bool lockInTime(int fd) {
  for (int i = 0; i < kLockPauses; ++i) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return true;
    }
    pause();
  }
  return false;
}

// The old bytes that a write in place overwrites, read before the first of
// them changes; empty where they cannot be read.
struct OldBytes {
  std::unique_ptr<char[]> bytes;  // NOLINT(modernize-avoid-c-arrays): raw bytes
  std::size_t size = 0;
  bool kept = false;
};

OldBytes keepOldBytes(int reader, std::size_t size) {
  OldBytes old;
  old.size = size;
  if (size == 0) {
    old.kept = true;
    return old;
  }
  old.bytes.reset(new (std::nothrow) char[size]);
  old.kept = old.bytes != nullptr && reader >= 0 && readAllAt(reader, old.bytes.get(), size, 0);
  return old;
}

// Overwrites the regular file open in `fd`; `reader` is open on it for
// reading, or -1. Concurrent runs on one file take turns, and no ending
// signal cuts the table meanwhile. The bytes past the old end go first, so
// that a file system that runs out of room does so before an old byte
// changes; the old bytes that were overwritten are written back when a
// later write fails.
Result overwrite(const OutputTarget& target, int fd, int reader, const char* table,
                 std::size_t size, const Guard& guard) {
  struct stat file {};
  if (!lockInTime(fd) || fstat(fd, &file) != 0) {
    return Result::Failed;
  }
  // The run that held the lock may have put another file in the name's
  // place, or removed it.
  if (!target.byKernel && !stillNamed(target, file)) {
    return Result::Moved;
  }
  // Or written the patch that is to be laid out anew: what it holds now is
  // not what was laid out.
  if (guard.rewriting && !unchangedSince(file, *guard.patch)) {
    return Result::Changed;
  }
  const EndingSignalsHeld held;
  if (!fitsUnderSizeLimit(size)) {
    return Result::Failed;
  }
  const off_t oldLength = file.st_size;
  const auto newLength = static_cast<off_t>(size);
  const auto overlap = static_cast<std::size_t>(std::min(oldLength, newLength));
  const OldBytes old = keepOldBytes(reader, overlap);
  std::size_t past = 0;
  std::size_t changed = 0;
  const bool written = reserve(fd, size) &&
                       writeAllAt(fd, table + overlap, size - overlap, oldLength, past) &&
                       writeAllAt(fd, table, overlap, 0, changed) &&
                       (newLength >= oldLength || ftruncate(fd, newLength) == 0);
  if (written) {
    restoreClearedSetIdBits(fd, file.st_mode);
    return Result::Written;
  }
  std::size_t putBack = 0;
  if (changed == 0 || (old.kept && writeAllAt(fd, old.bytes.get(), changed, 0, putBack))) {
    restoreLengthAndTimes(fd, file);
    return Result::Failed;
  }
  // A patch is never emptied: mixed from its old layout and its new one, it
  // still holds most of what it said, which an empty file would lose.
  return guard.rewriting ? Result::Mixed : markDamaged(target, fd, file);
}

// Writes in place and closes both descriptors: a regular file by
// overwrite(), anything else, a device or a FIFO, as it comes.
Result writeInPlace(const OutputTarget& target, int fd, int reader, const char* table,
                    std::size_t size, const Guard& guard) {
  struct stat file {};
  Result result = Result::Failed;
  if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
    result = overwrite(target, fd, reader, table, size, guard);
  } else {
    // Not held: a FIFO's reader may keep the run waiting, which a signal
    // must still be able to end.
    result = writeAll(fd, table, size) ? Result::Written : Result::Failed;
  }
  if (reader >= 0) {
    close(reader);
  }
  const bool closed = close(fd) == 0;
  return result == Result::Written && !closed ? Result::Failed : result;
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

// Opens the name without blocking. A lease, which a file server may hold,
// makes such an open fail until the server lets go: it is waited for, as a
// blocking open would, but an open of a FIFO never is.
int openWaitingForLeases(int folder, const char* name, int flags) {
  for (int i = 0;; ++i) {
    const int fd = openat(folder, name, flags | O_NONBLOCK);
    if (fd >= 0 || errno != EWOULDBLOCK || i == kLeasePauses) {
      return blocking(fd);
    }
    pause();
  }
}

// Opens the output that the target found, for writing, and only that file;
// `moved` tells that another took its name meanwhile. A FIFO is waited for
// until something reads it, as `cat >` would.
int openExisting(const OutputTarget& target, bool& moved) {
  const bool fifo = S_ISFIFO(target.status.st_mode);
  const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
  const int fd = fifo ? openat(target.folder, target.name.data(), flags)
                      : openWaitingForLeases(target.folder, target.name.data(), flags);
  struct stat opened {};
  moved = fd < 0 ? errno == ENOENT || errno == ELOOP
                 : fstat(fd, &opened) != 0 || !sameFile(opened, target.status);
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

// The regular file open in `fd`, opened again for reading by its name, or
// -1 where this process may not read it.
int openReader(const OutputTarget& target, const struct stat& opened) {
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (target.byKernel ? 0 : O_NOFOLLOW);
  const int reader = openat(target.folder, target.name.data(), flags);
  struct stat status {};
  if (reader >= 0 && (fstat(reader, &status) != 0 || !sameFile(status, opened))) {
    close(reader);
    return -1;
  }
  return reader;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the file open in `reader` holds JSON: its first byte after a
// byte order mark and white space is a brace or a bracket.
bool holdsJson(int reader) {
  std::array<char, kLookAhead> block{};
  off_t offset = 0;
  for (;;) {
    const ssize_t count = pread(reader, block.data(), block.size(), offset);
    if (count <= 0) {
      return false;
    }
    std::string_view text(block.data(), static_cast<std::size_t>(count));
    if (offset == 0 && text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
      text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    const auto* const first = std::find_if_not(text.begin(), text.end(), isBlank);
    if (first != text.end()) {
      return *first == '{' || *first == '[';
    }
    offset += count;
  }
}

// What must never be written over: the patch itself, by any name, and a
// file that holds JSON, which is likely another patch; and for a patch laid
// out anew, any other file than the one read, or that one written since.
// Result::Written where the output may be written.
Result guardPatches(int fd, int reader, const Guard& guard) {
  struct stat opened {};
  if (fstat(fd, &opened) != 0) {
    return Result::Failed;
  }
  if (guard.rewriting) {
    return unchangedSince(opened, *guard.patch) ? Result::Written : Result::Changed;
  }
  if (guard.patch != nullptr && S_ISREG(guard.patch->st_mode) && sameFile(opened, *guard.patch)) {
    return Result::IsThePatch;
  }
  if (reader >= 0 && holdsJson(reader)) {
    return Result::HoldsJson;
  }
  return Result::Written;
}

// An append-only folder takes new names but lets none be removed or
// replaced: a replacement made there could neither take the output's place
// nor be removed.
bool appendOnlyFolder(int folder) {
  struct statx status {};
  return statx(folder, "", AT_EMPTY_PATH, 0, &status) == 0 &&
         (status.stx_attributes_mask & STATX_ATTR_APPEND) != 0 &&
         (status.stx_attributes & STATX_ATTR_APPEND) != 0;
}

// A new output in an append-only folder is made under its own name; where
// writing it fails, it is left empty and dated 1970.
Result createInPlace(const OutputTarget& target, const char* table, std::size_t size) {
  const EndingSignalsHeld held;
  const int fd = openat(target.folder, target.name.data(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    return errno == EEXIST ? Result::Moved : Result::Failed;
  }
  struct stat made {};
  std::size_t done = 0;
  const bool written = fstat(fd, &made) == 0 && writeAllAt(fd, table, size, 0, done);
  const Result result = written ? Result::Written : markDamaged(target, fd, made);
  const bool closed = close(fd) == 0;
  return result == Result::Written && !closed ? Result::Failed : result;
}

void closeBoth(int fd, int reader) {
  if (reader >= 0) {
    close(reader);
  }
  close(fd);
}

Result writeTarget(const OutputTarget& target, const char* table, std::size_t size,
                   const Guard& guard) {
  const bool appendOnly = !target.byKernel && appendOnlyFolder(target.folder);
  if (!target.exists && !target.byKernel && guard.rewriting) {
    return Result::Changed;  // the patch was removed since it was read
  }
  if (!target.exists && !target.byKernel) {
    if (appendOnly) {
      return createInPlace(target, table, size);
    }
    return replace(target, -1, table, size, guard) == Replacement::Placed ? Result::Written
                                                                          : Result::Failed;
  }
  bool moved = false;
  const int fd = target.byKernel ? openByKernel(target) : openExisting(target, moved);
  if (fd < 0) {
    return moved ? Result::Moved : Result::Failed;
  }
  struct stat opened {};
  const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  const int reader = regular ? openReader(target, opened) : -1;
  const Result guarded = guardPatches(fd, reader, guard);
  if (guarded != Result::Written) {
    closeBoth(fd, reader);
    return guarded;
  }
  // A file with other links is written in place, so that they all keep
  // sharing it.
  if (!target.byKernel && !appendOnly && regular && opened.st_nlink == 1) {
    switch (replace(target, fd, table, size, guard)) {
      case Replacement::Changed:
        closeBoth(fd, reader);
        return Result::Changed;
      case Replacement::Placed:
        closeBoth(fd, reader);
        return Result::Written;
      case Replacement::Failed:
        closeBoth(fd, reader);
        return Result::Failed;
      case Replacement::NotMade:
        break;
    }
  }
  return writeInPlace(target, fd, reader, table, size, guard);
}

OutputOutcome outcomeOf(Result result) {
  switch (result) {
    case Result::Written:
      return OutputOutcome::Written;
    case Result::Failed:
    case Result::Moved:
      return OutputOutcome::Failed;
    case Result::IsThePatch:
      return OutputOutcome::IsThePatch;
    case Result::HoldsJson:
      return OutputOutcome::HoldsJson;
    case Result::Changed:
      return OutputOutcome::Changed;
    case Result::Emptied:
      return OutputOutcome::Emptied;
    case Result::Removed:
      return OutputOutcome::Removed;
    case Result::Mixed:
      return OutputOutcome::Mixed;
  }
  return OutputOutcome::Failed;
}

}  // namespace

namespace {

OutputOutcome writeGuarded(const char* path, const char* bytes, std::size_t size,
                           const Guard& guard) {
  const FileSizeSignalIgnored overLimitFails;
  // A name that a concurrent run replaced between the lookup and the open,
  // or while this run waited for its lock, is looked up again.
  for (int lookup = 0; lookup < kLookups; ++lookup) {
    OutputTarget target;
    const Result result =
        findOutputTarget(path, target) ? writeTarget(target, bytes, size, guard) : Result::Failed;
    closeOutputTarget(target);
    if (result != Result::Moved) {
      return outcomeOf(result);
    }
  }
  return OutputOutcome::Failed;
}

}  // namespace

OutputOutcome writeOutput(const char* path, const char* table, std::size_t size,
                          const struct stat* patch) {
  return writeGuarded(path, table, size, Guard{patch, false});
}

OutputOutcome rewritePatch(const char* path, const char* text, std::size_t size,
                           const struct stat& read) {
  return writeGuarded(path, text, size, Guard{&read, true});
}
