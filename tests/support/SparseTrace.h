// A compressed trace whose later lines lie past 4 GiB at no cost of disk: its
// lines in zstd frames, and between them zstd's skippable frames, which every
// zstd reader passes over, their bytes a hole in a sparse file.
#pragma once

#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace halvenor_test {

// Past 4 GiB, and a few of zstd's largest skippable frames.
inline constexpr std::uint64_t holePastFourGiB = (std::uint64_t{1} << 32) + 4096;

// Writes the lines of `before`, a hole of `hole` bytes and the lines of
// `after`, each group one zstd frame; returns where the frame of `after` starts.
inline std::uint64_t WriteTraceAroundAHole(const std::filesystem::path& path,
                                           const std::vector<std::string>& before,
                                           std::uint64_t hole,
                                           const std::vector<std::string>& after) {
  std::ofstream out(path, std::ios::binary);
  auto frame = [&out](const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
      text += line + '\n';
    }
    std::string compressed(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size =
        ZSTD_compress(compressed.data(), compressed.size(), text.data(), text.size(), 3);
    ASSERT_FALSE(ZSTD_isError(size)) << ZSTD_getErrorName(size);
    out.write(compressed.data(), static_cast<std::streamsize>(size));
  };
  frame(before);
  // A skippable frame: its magic number and its size, little-endian as on x86, then the bytes.
  constexpr std::uint32_t skippableMagic = 0x184D2A50;
  for (std::uint64_t left = hole; left > 0;) {
    const std::uint64_t size = std::min(left, std::uint64_t{1} << 31);
    const std::uint32_t header[2] = {skippableMagic, static_cast<std::uint32_t>(size)};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.seekp(static_cast<std::streamoff>(size), std::ios::cur);
    left -= size;
  }
  const auto start = static_cast<std::uint64_t>(std::streamoff(out.tellp()));
  frame(after);
  out.close();
  EXPECT_TRUE(out) << "cannot write past 4 GiB in " << path;
  return start;
}

}  // namespace halvenor_test
