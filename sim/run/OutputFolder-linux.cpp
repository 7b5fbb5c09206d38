// Output folders on Linux: a run holds its folders with flock, which follows
// the folder through renames and ends with the process however it ends, and
// puts its output in place with renameat2's exchange where the filesystem has it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "sim/run/OutputFolder.h"
#include "sim/trace/QuotedName.h"

namespace sim::output_platform {

namespace fs = std::filesystem;

// Owns the open descriptor that carries the flock; closing it gives the lock up.
struct Claim::Hold {
  explicit Hold(int openFolder) : fd(openFolder) {}
  ~Hold() { close(fd); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  int fd;
};

// These members are defined here because unique_ptr needs the complete Hold to delete it.
// Assigning over a Claim releases the lock it held.
Claim::Claim(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {}
Claim::Claim(Claim&&) noexcept = default;
Claim& Claim::operator=(Claim&&) noexcept = default;
Claim::~Claim() = default;

namespace {

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw std::runtime_error("cannot " + what + " " + QuotedName(path.string()) + ": " +
                           std::strerror(errno));
}

// Refuses a symbolic link or a plain file at the path. O_CLOEXEC keeps a started program from
// inheriting the descriptor, and the lock with it.
int OpenFolder(const fs::path& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether path still names the folder open as fd: it may have been renamed
// between the open and the lock.
bool StillAt(int fd, const fs::path& path) {
  // Device and inode together identify a folder, and lstat keeps a link to it from passing as the
  // folder itself.
  struct stat opened {};
  struct stat named {};
  return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0755.
mode_t NewFolderMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0777 & ~mask;
}

void SyncPath(const fs::path& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    // close may change errno, which Fail still needs.
    int error = errno;
    if (fd >= 0) {
      close(fd);
    }
    errno = error;
    Fail("flush to disk", path);
  }
  close(fd);
}

}  // namespace

// mkdtemp fills in the six X in place: prefix p in process 412 gives p-412- and six characters.
// The pid in the name is the kind of number ClaimAbandoned takes.
fs::path CreateUniqueFolder(const fs::path& parent, const std::string& prefix) {
  std::string name = (parent / (prefix + "-" + std::to_string(getpid()) + "-XXXXXX")).string();
  if (mkdtemp(name.data()) == nullptr) {
    Fail("create a folder in", parent);
  }
  return name;
}

// Unlike ClaimExisting, treats a missing folder as an error and does not check that the path still
// names it.
Claim ClaimOwn(const fs::path& folder) {
  int fd = OpenFolder(folder);
  if (fd < 0 || flock(fd, LOCK_EX) != 0) {
    Fail("lock", folder);
  }
  return Claim(std::make_unique<Claim::Hold>(fd));
}

// Waits for whoever holds the folder. If the path names another folder by the time the lock is
// won, the lock is on the wrong one: it is dropped and the loop opens the path afresh.
std::optional<Claim> ClaimExisting(const fs::path& folder) {
  for (;;) {
    int fd = OpenFolder(folder);
    if (fd < 0 && errno == ENOENT) {
      return std::nullopt;
    }
    if (fd < 0) {
      Fail("open", folder);
    }
    // Takes the descriptor before the lock is tried, so it is closed on every way out.
    auto hold = std::make_unique<Claim::Hold>(fd);
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        Fail("lock", folder);
      }
    }
    if (StillAt(fd, folder)) {
      return Claim(std::move(hold));
    }
  }
}

// Never waits, and gives nothing where the folder may be in use or cannot be opened. A pid since
// taken by an unrelated process also leaves the folder alone.
std::optional<Claim> ClaimAbandoned(const fs::path& folder, long pid) {
  // A run holds its folder from just after it makes it: until then only its pid tells.
  if (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
    return std::nullopt;
  }
  int fd = OpenFolder(folder);
  if (fd < 0) {
    return std::nullopt;
  }
  auto hold = std::make_unique<Claim::Hold>(fd);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillAt(fd, folder)) {
    return std::nullopt;
  }
  return Claim(std::move(hold));
}

void Flush(const fs::path& folder, Durability durability) {
  // mkdtemp makes folders with mode 0700; this gives the usual permissions, even when nothing is
  // flushed.
  if (chmod(folder.c_str(), NewFolderMode()) != 0) {
    Fail("set the permissions of", folder);
  }
  if (durability == Durability::Unflushed) {
    return;
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    SyncPath(entry.path(), entry.is_directory() ? O_RDONLY | O_DIRECTORY : O_RDONLY);
  }
  // The iterator does not yield the folder itself, whose own entries need flushing too.
  SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

// Covers the names in the folder, not the files' contents. Failures are ignored, so callers learn
// nothing of them.
void FlushEntries(const fs::path& folder) {
  int fd = OpenFolder(folder);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// False means that to is taken and nothing moved; other failures throw.
bool RenameIfFree(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST || errno == ENOTEMPTY) {
    return false;
  }
  if (errno != EINVAL) {
    Fail("rename " + QuotedName(from.string()) + " to", to);
  }
  // A filesystem without RENAME_NOREPLACE: rename would replace an empty folder at to.
  struct stat existing {};
  // lstat also counts a dangling link as taken.
  if (lstat(to.c_str(), &existing) == 0) {
    return false;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    Fail("rename " + QuotedName(from.string()) + " to", to);
  }
  return true;
}

bool IsMountPoint(const fs::path& folder) {
  struct statx info {};
  // The mask tells which attributes are reported at all; an unreported one, or a failed call,
  // counts as no mount point.
  return statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, 0, &info) == 0 &&
         (info.stx_attributes & info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Both paths must exist; they swap names in one step. False means the exchange was refused as
// unsupported or invalid, with both left as they were.
bool Exchange(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    return true;
  }
  if (errno == EINVAL) {
    return false;
  }
  Fail("exchange " + QuotedName(from.string()) + " with", to);
}

}  // namespace sim::output_platform
