/*
 * Checks a path's kind and size through the file system, then opens it and reads it whole into a
 * string. Both checks come before the open, so a folder or an oversized file is refused without
 * reading a byte.
 */
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "sim/run/RegularFile.h"

namespace sim {

// Windows has no FIFOs in the file system: a regular file is one to read.
std::string ReadRegularFile(const std::filesystem::path& file, std::uint64_t maxBytes) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error) {
    throw std::runtime_error(file.string() + ": cannot open: " + error.message());
  }
  if (!std::filesystem::is_regular_file(status)) {
    throw std::runtime_error(file.string() + ": not a regular file");
  }
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > maxBytes) {
    throw std::runtime_error(file.string() + ": more than the " + std::to_string(maxBytes) +
                             " bytes it may hold");
  }
  // Binary mode keeps the bytes as stored: text mode would turn CR LF into LF, and the size and
  // hash taken of the result would no longer match the file.
  std::ifstream in(file, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    throw std::runtime_error(file.string() + ": cannot read");
  }
  return bytes;
}

}  // namespace sim
