/*
 * Builds a whole PNG in memory and writes it to disk in one piece. CompressedRows passes the
 * canvas row by row through FilterSub into a Deflater, and the result becomes the one IDAT chunk.
 * The rows are all compressed before that chunk is begun, because a chunk states its length ahead
 * of its data.
 */
#include "sim/render/PngFile.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "sim/files/WriteError.h"

namespace sim::render {

namespace {

constexpr std::array<std::uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t bitDepth = 8;
constexpr std::uint8_t colourTypeRgb = 2;
constexpr std::uint8_t filterSub = 1;
constexpr int bytesPerPixel = 3;
constexpr int fastestLevel = 1;

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Highest byte first, as PNG stores its integers: 258 becomes 0, 0, 1, 2.
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Length, type, data and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& out, std::string_view type,
                 const std::vector<std::uint8_t>& data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // Kept as an offset, not a pointer, since the inserts may move the buffer. The CRC starts here
  // and so leaves out the length.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> Header(const Canvas& canvas) {
  std::vector<std::uint8_t> header;
  AppendBigEndian(header, static_cast<std::uint32_t>(canvas.Width()));
  AppendBigEndian(header, static_cast<std::uint32_t>(canvas.Height()));
  // The zeros are the compression method, the filter method and no interlacing.
  header.insert(header.end(), {bitDepth, colourTypeRgb, 0, 0, 0});
  return header;
}

// Each byte less the same channel of the pixel to its left: smooth skies and
// flat fields become runs of zeros.
void FilterSub(const std::uint8_t* __restrict row, std::size_t rowBytes,
               std::uint8_t* __restrict out) {
  // Each row starts with its filter type, so out must hold rowBytes + 1 bytes. It must not overlap
  // row.
  out[0] = filterSub;
  // The first pixel has no left neighbour; PNG counts that as zero, so its bytes go through
  // unchanged.
  for (std::size_t i = 0; i < bytesPerPixel; ++i) {
    out[1 + i] = row[i];
  }
  for (std::size_t i = bytesPerPixel; i < rowBytes; ++i) {
    // The difference wraps at 256: 10 after 250 is stored as 16, and a reader gets 250 + 16 = 266,
    // which wraps back to 10.
    out[1 + i] = static_cast<std::uint8_t>(row[i] - row[i - bytesPerPixel]);
  }
}

class Deflater {
 public:
  Deflater() {
    // Runs only (matches one byte back): the sub filter leaves runs of zeros,
    // and these pictures come out smaller than with level 1's match search, and sooner.
    if (deflateInit2(&stream_, fastestLevel, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
      throw std::runtime_error("cannot start zlib's compressor");
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  // A copy would share zlib's internal state, and both destructors would free it.
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // flush Z_NO_FLUSH takes all the data in; Z_FINISH ends the stream.
  void Add(const std::uint8_t* data, std::size_t size, int flush) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    do {
      // total_out is both the bytes written so far and the place to write next. With 100000 of
      // 131072 bytes used, less than a step is left, so the buffer grows to 231072.
      if (out_.size() - stream_.total_out < outputStep) {
        out_.resize(stream_.total_out + 2 * outputStep);
      }
      // Set again on each round, because the resize may have moved the buffer.
      stream_.next_out = out_.data() + stream_.total_out;
      stream_.avail_out = static_cast<uInt>(out_.size() - stream_.total_out);
      result = deflate(&stream_, flush);
      if (result == Z_STREAM_ERROR) {
        throw std::runtime_error("zlib's compressor failed");
      }
    } while (flush == Z_FINISH ? result != Z_STREAM_END : stream_.avail_in > 0);
  }

  std::vector<std::uint8_t> Finished() {
    // Cuts off the unused room. The buffer is moved out, so this ends the object's use.
    out_.resize(stream_.total_out);
    return std::move(out_);
  }

 private:
  static constexpr std::size_t outputStep = 64 * 1024;
  z_stream stream_{};
  std::vector<std::uint8_t> out_;
};

std::vector<std::uint8_t> CompressedRows(const Canvas& canvas) {
  const std::size_t rowBytes = static_cast<std::size_t>(canvas.Width()) * bytesPerPixel;
  std::vector<std::uint8_t> row(rowBytes);
  std::vector<std::uint8_t> filtered(rowBytes + 1);
  Deflater deflater;
  for (int y = 0; y < canvas.Height(); ++y) {
    canvas.RowBytes(y, row.data());
    FilterSub(row.data(), rowBytes, filtered.data());
    deflater.Add(filtered.data(), filtered.size(), Z_NO_FLUSH);
  }
  // zlib holds back data between calls; without this the stream would lack its last part and its
  // checksum.
  deflater.Add(nullptr, 0, Z_FINISH);
  return deflater.Finished();
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Canvas& canvas) {
  std::vector<std::uint8_t> png(pngSignature.begin(), pngSignature.end());
  AppendChunk(png, "IHDR", Header(canvas));
  AppendChunk(png, "IDAT", CompressedRows(canvas));
  AppendChunk(png, "IEND", {});
  return png;
}

void WritePng(const std::filesystem::path& file, const Canvas& canvas) {
  const std::vector<std::uint8_t> png = EncodePng(canvas);
  // Otherwise a value left by an earlier call could still be there after a failed write.
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closed before the check, so that an error in flushing the last bytes is seen. A failed open or
  // write also stays in the stream's state until then.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(WriteError()));
  }
}

}  // namespace sim::render
