/*
 * Compresses a file piece by piece into a neighbour of the destination and renames that over the
 * destination as the last step. Any failure on the way throws, and the one handler in
 * WriteCompressedCopy removes the partial file and passes the exception on.
 */
#include "sim/trace/CompressedCopy.h"

#include <zstd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace sim {

namespace {

// Level 9 keeps a trace within a tenth of its size in a fraction of a second;
// the highest levels save a fifth more for a hundred times the time.
constexpr int compressionLevel = 9;

struct FileCloser {
  // The result of fclose is lost here, so the output is closed explicitly on the successful path.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct StreamFreer {
  void operator()(ZSTD_CStream* stream) const { ZSTD_freeCStream(stream); }
};

File Open(const std::filesystem::path& path, const char* mode, const char* what) {
  File file(std::fopen(path.c_str(), mode));
  if (!file) {
    throw std::runtime_error("cannot " + std::string(what) + " " + path.string() + ": " +
                             std::strerror(errno));
  }
  return file;
}

void Compress(std::FILE* in, const std::filesystem::path& source, std::FILE* out,
              const std::filesystem::path& target) {
  std::unique_ptr<ZSTD_CStream, StreamFreer> stream(ZSTD_createCStream());
  ZSTD_initCStream(stream.get(), compressionLevel);
  std::vector<char> input(ZSTD_CStreamInSize());
  std::vector<char> output(ZSTD_CStreamOutSize());
  // One piece of input may fill the output buffer several times, hence the loop. While continuing,
  // it is done once the input is consumed, though zstd may still hold data back; at the end, only
  // when zstd reports nothing left to flush.
  auto flush = [&](ZSTD_inBuffer& pending, ZSTD_EndDirective mode) {
    for (;;) {
      ZSTD_outBuffer written{output.data(), output.size(), 0};
      std::size_t left = ZSTD_compressStream2(stream.get(), &written, &pending, mode);
      if (ZSTD_isError(left) != 0U) {
        throw std::runtime_error("cannot compress " + source.string() + ": " +
                                 ZSTD_getErrorName(left));
      }
      if (std::fwrite(output.data(), 1, written.pos, out) != written.pos) {
        throw std::runtime_error("cannot write " + target.string() + ": " + std::strerror(errno));
      }
      bool done = mode == ZSTD_e_end ? left == 0 : pending.pos == pending.size;
      if (done) {
        return;
      }
    }
  };
  for (;;) {
    std::size_t read = std::fread(input.data(), 1, input.size(), in);
    if (std::ferror(in) != 0) {
      throw std::runtime_error("cannot read " + source.string() + ": " + std::strerror(errno));
    }
    ZSTD_inBuffer pending{input.data(), read, 0};
    // With read errors ruled out above, a short read means the end of the file. A source that
    // exactly fills its last buffer gets one more read of 0 bytes, which ends the frame.
    bool last = read < input.size();
    flush(pending, last ? ZSTD_e_end : ZSTD_e_continue);
    if (last) {
      return;
    }
  }
}

}  // namespace

void WriteCompressedCopy(const std::filesystem::path& source,
                         const std::filesystem::path& destination) {
  std::filesystem::path temporary = destination;
  temporary += ".part";
  try {
    File in = Open(source, "rb", "read");
    File out = Open(temporary, "wb", "write");
    Compress(in.get(), source, out.get(), temporary);
    // Closing writes out what stdio still buffers, so a full disk may show only here. release
    // keeps FileCloser from closing the file again.
    if (std::fclose(out.release()) != 0) {
      throw std::runtime_error("cannot write " + temporary.string() + ": " + std::strerror(errno));
    }
    std::filesystem::rename(temporary, destination);
  } catch (...) {
    // Both files are closed by now, and the error_code overload keeps a failed removal from
    // replacing the original exception.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

}  // namespace sim
