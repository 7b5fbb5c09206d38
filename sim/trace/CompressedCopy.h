// A zstd-compressed copy of a file, as golden traces are kept, written in
// pieces under a temporary name and renamed into place only once complete.
#pragma once

#include <filesystem>

namespace sim {

// Throws std::runtime_error naming the file when reading or writing fails;
// `destination` is then left as it was.
void WriteCompressedCopy(const std::filesystem::path& source,
                         const std::filesystem::path& destination);

}  // namespace sim
