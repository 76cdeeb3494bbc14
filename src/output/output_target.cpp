#include "output/output_target.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

using Name = std::array<char, NAME_MAX + 1>;

// As the kernel's protected_symlinks and protected_fifos have it, but on
// every component and whatever the sysctls say: in a sticky folder that
// everyone may write, a link or FIFO is used only when it belongs to this
// process's user or to the folder's owner, so that another user cannot send
// a privileged run to a file of their choosing, nor hold it up in an open
// that never returns.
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

bool copyName(std::string_view component, Name& name) {
  if (component.size() >= name.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(name.data(), component.data(), component.size());
  name[component.size()] = '\0';
  return true;
}

int openFolder(int base, std::string_view path, int& links);

// The folder that the link `name` in `folder` leads to. A link in /proc
// names an open file or a process rather than a path: only the kernel can
// follow it.
int followFolderLink(int folder, const char* name, const struct stat& status, int& links) {
  if (++links > kMaxLinks) {
    errno = ELOOP;
    return -1;
  }
  if (!trustedInFolder(folder, status)) {
    return -1;
  }
  if (onProcFileSystem(folder)) {
    return openat(folder, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  std::array<char, PATH_MAX> linked{};
  const ssize_t length = readlinkat(folder, name, linked.data(), linked.size());
  if (length < 0 || static_cast<std::size_t>(length) >= linked.size()) {
    errno = length < 0 ? errno : ENAMETOOLONG;
    return -1;
  }
  return openFolder(folder, std::string_view(linked.data(), static_cast<std::size_t>(length)),
                    links);
}

// The folder `component` of `folder`, which it closes.
int enterComponent(int folder, std::string_view component, int& links) {
  Name name{};
  int next = -1;
  struct stat status {};
  if (copyName(component, name)) {
    const bool link = component != ".." &&
                      fstatat(folder, name.data(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(status.st_mode);
    next = link ? followFolderLink(folder, name.data(), status, links)
                : openat(folder, name.data(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  const int error = errno;
  close(folder);
  errno = error;
  return next;
}

// The root folder, through /proc where it can be: an emulator that puts a
// system root of its own before every absolute path that it finds there
// (qemu-user's -L) takes "/" itself for that root, but leaves /proc alone.
int openRoot() {
  const int root = openat(AT_FDCWD, "/proc/self/root", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return root >= 0 ? root : openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Opens the folder that `path` names relative to `base`, one component at a
// time, so that every link on the way passes trustedInFolder().
int openFolder(int base, std::string_view path, int& links) {
  const bool absolute = !path.empty() && path.front() == '/';
  int folder = absolute ? openRoot() : openat(base, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t at = 0;
  while (folder >= 0 && at < path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view component = path.substr(at, end - at);
    at = end + 1;
    if (!component.empty() && component != ".") {
      folder = enterComponent(folder, component, links);
    }
  }
  return folder;
}

// Makes `target` name the last component of `path`, in the folder that the
// rest of `path` names relative to `base`. The old folder is closed only
// once the new one is open.
bool enterFolderOf(int base, std::string_view path, OutputTarget& target, int& links) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    errno = EISDIR;
    return false;
  }
  Name copied{};
  if (!copyName(name, copied)) {
    return false;
  }
  // The root folder's slash is the folder's whole path.
  const std::string_view folderPath = slash == std::string_view::npos ? std::string_view(".")
                                      : slash == 0                    ? path.substr(0, 1)
                                                                      : path.substr(0, slash);
  const int folder = openFolder(base, folderPath, links);
  if (folder < 0) {
    return false;
  }
  closeOutputTarget(target);
  target.folder = folder;
  target.name = copied;
  return true;
}

}  // namespace

bool findOutputTarget(const char* path, OutputTarget& target) {
  int links = 0;
  if (!enterFolderOf(AT_FDCWD, path, target, links)) {
    return false;
  }
  for (;;) {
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
    if (++links > kMaxLinks || length < 0 || static_cast<std::size_t>(length) >= linked.size()) {
      errno = length < 0 ? errno : ELOOP;
      return false;
    }
    if (!enterFolderOf(target.folder,
                       std::string_view(linked.data(), static_cast<std::size_t>(length)), target,
                       links)) {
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
