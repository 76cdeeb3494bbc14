#include "output_target.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// Makes `target` name the last component of `path`, in the folder that the
// rest of `path` names relative to `base`. The old folder is closed only
// once the new one is open.
bool enterFolderOf(int base, const char* path, OutputTarget& target) {
  const std::string_view whole(path);
  const std::size_t slash = whole.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.size() >= target.name.size()) {
    errno = name.size() >= target.name.size() ? ENAMETOOLONG : EISDIR;
    return false;
  }
  std::array<char, PATH_MAX> folderPath{};
  if (slash == std::string_view::npos) {
    folderPath[0] = '.';
  } else if (slash == 0) {
    folderPath[0] = '/';
  } else if (slash < folderPath.size()) {
    std::memcpy(folderPath.data(), path, slash);
  } else {
    errno = ENAMETOOLONG;
    return false;
  }
  const int folder = openat(base, folderPath.data(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    return false;
  }
  closeOutputTarget(target);
  target.folder = folder;
  std::memcpy(target.name.data(), name.data(), name.size());
  target.name[name.size()] = '\0';
  return true;
}

// As the kernel's protected_symlinks and protected_fifos have it: in a
// sticky folder that everyone may write, a link or FIFO is used only when
// it belongs to this process's user or to the folder's owner, so that
// another user cannot send a privileged run to a file of their choosing,
// nor hold it up in an open that never returns.
bool trustedInFolder(int folder, const struct stat& entry) {
  struct stat folderStatus {};
  if (fstat(folder, &folderStatus) != 0) {
    return false;
  }
  const bool shared =
      (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
  if (!shared || entry.st_uid == geteuid() || entry.st_uid == folderStatus.st_uid) {
    return true;
  }
  errno = EACCES;
  return false;
}

bool onProcFileSystem(int folder) {
  struct statfs system {};
  return fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

bool findOutputTarget(const char* path, OutputTarget& target) {
  if (!enterFolderOf(AT_FDCWD, path, target)) {
    return false;
  }
  for (int links = 0;; ++links) {
    if (fstatat(target.folder, target.name.data(), &target.status, AT_SYMLINK_NOFOLLOW) != 0) {
      target.exists = false;
      return errno == ENOENT;
    }
    target.exists = true;
    const bool link = S_ISLNK(target.status.st_mode);
    if (!link && !S_ISFIFO(target.status.st_mode)) {
      return true;
    }
    if (!trustedInFolder(target.folder, target.status)) {
      return false;
    }
    if (!link) {
      return true;
    }
    if (onProcFileSystem(target.folder)) {
      target.byKernel = true;
      return true;
    }
    std::array<char, PATH_MAX> linked{};
    const ssize_t length =
        readlinkat(target.folder, target.name.data(), linked.data(), linked.size());
    if (links == kMaxLinks || length < 0 || static_cast<std::size_t>(length) >= linked.size()) {
      errno = length < 0 ? errno : ELOOP;
      return false;
    }
    if (!enterFolderOf(target.folder, linked.data(), target)) {
      return false;
    }
  }
}

void closeOutputTarget(OutputTarget& target) {
  if (target.folder >= 0) {
    close(target.folder);
    target.folder = -1;
  }
}
