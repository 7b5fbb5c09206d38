/*
 * Opens a file, makes sure through the open descriptor that it is a regular one within the size
 * limit, and then reads it whole. The kind and size are asked of the descriptor and not of the
 * path, so they describe the very file that is read, even if the path is given to another one
 * meanwhile. OpenFile closes the descriptor on every way out, including the exceptions Fail
 * throws.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/run/RegularFile.h"

namespace sim {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
  throw std::runtime_error(file.string() + ": " + reason);
}

// Called only for a mode that is not a regular file. Opening has followed symbolic links by then,
// so what remains after these tests is a character or block device.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a folder";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "a device";
}

class OpenFile {
 public:
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  explicit OpenFile(const std::filesystem::path& file)
      : fd_(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  // A copy would close the same descriptor a second time, perhaps after it had been given to
  // another file.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string ReadRegularFile(const std::filesystem::path& file, std::uint64_t maxBytes) {
  const OpenFile open(file);
  if (open.fd() < 0) {
    Fail(file, std::string("cannot open: ") + std::strerror(errno));
  }
  struct stat facts {};
  if (fstat(open.fd(), &facts) != 0) {
    Fail(file, std::string("cannot read: ") + std::strerror(errno));
  }
  if (!S_ISREG(facts.st_mode)) {
    Fail(file, std::string("not a regular file but ") + KindOf(facts.st_mode));
  }
  // Refuses a file that is already too large before reading any of it; the loop below checks
  // again, because a file can grow after fstat.
  if (static_cast<std::uint64_t>(facts.st_size) > maxBytes) {
    Fail(file, std::to_string(facts.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                   " it may hold");
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(open.fd(), buffer, sizeof buffer);
    // A signal can interrupt the read before any byte arrives; nothing is lost, so it is simply
    // tried again.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      Fail(file, std::string("cannot read: ") + std::strerror(errno));
    }
    if (got == 0) {
      return bytes;
    }
    // Checked before appending, so bytes never holds more than maxBytes; a file of exactly
    // maxBytes passes.
    if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      Fail(file, "grew past the " + std::to_string(maxBytes) + " bytes it may hold while read");
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace sim
