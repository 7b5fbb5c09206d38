// Reads a file only when it is a regular one: a FIFO, a device or a folder in
// its place is refused at once, never waited on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace sim {

// The file's bytes. Throws std::runtime_error "PATH: REASON" when it cannot be
// opened, is no regular file, or holds more than maxBytes.
std::string ReadRegularFile(const std::filesystem::path& file, std::uint64_t maxBytes);

}  // namespace sim
