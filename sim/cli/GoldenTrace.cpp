#include "sim/cli/GoldenTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sim {

namespace {

// The permissions a new file gets. The umask can only be read by setting it,
// so it is read once, before any thread starts that could create a file meanwhile.
const mode_t newFileMode = [] {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}();

class Failure : public std::runtime_error {
 public:
  Failure(const std::string& what, int error)
      : std::runtime_error(what + ": " + std::strerror(error)) {}
};

// An open file, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  // Closes it now, reporting what close reports.
  int Close() { return close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// Writes all of size bytes, however many calls that takes.
void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw Failure("cannot write", written < 0 ? errno : EIO);
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void CopyTo(int to, const std::filesystem::path& from) {
  const Descriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) {
    throw Failure("cannot read " + from.string(), errno);
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    const ssize_t got = read(in.Get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      throw Failure("cannot read " + from.string(), errno);
    }
    if (got == 0) {
      return;
    }
    WriteAll(to, buffer.data(), static_cast<std::size_t>(got));
  }
}

// The whole copy, with a new file's permissions, on disk before it takes the name.
void WriteTemporary(Descriptor& out, const std::filesystem::path& trace) {
  CopyTo(out.Get(), trace);
  if (fchmod(out.Get(), newFileMode) != 0) {
    throw Failure("cannot set the permissions of the temporary", errno);
  }
  if (fsync(out.Get()) != 0 || out.Close() != 0) {
    throw Failure("cannot flush the temporary to disk", errno);
  }
}

}  // namespace

void InstallGolden(const std::filesystem::path& trace, const std::filesystem::path& golden) {
  std::string temporary =
      (golden.parent_path() / ("." + golden.filename().string() + ".XXXXXX")).string();
  bool created = false;
  try {
    Descriptor out(mkostemp(temporary.data(), O_CLOEXEC));
    if (out.Get() < 0) {
      throw Failure("cannot create a temporary beside it", errno);
    }
    created = true;
    WriteTemporary(out, trace);
    if (rename(temporary.c_str(), golden.c_str()) != 0) {
      throw Failure("cannot rename " + temporary + " to it", errno);
    }
  } catch (const Failure& failure) {
    if (created) {
      unlink(temporary.c_str());
    }
    throw std::runtime_error("cannot write the golden trace " + golden.string() + ": " +
                             failure.what());
  }
}

}  // namespace sim
