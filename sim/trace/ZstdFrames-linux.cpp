/*
 * Gathers trace bytes in a buffer, compresses them whenever it fills and passes the result to the
 * caller's stream. Write leaves the zstd frame open; EndOfTraceFrame closes it once enough input
 * has gone in, and Finish closes what remains. A zstd error in any of them is thrown as
 * std::runtime_error.
 */
#include <zstd.h>

#include <stdexcept>
#include <string>

#include "sim/trace/ZstdFrames.h"

namespace sim {

namespace {

constexpr int compressionLevel = 3;

void Check(std::size_t result) {
  if (ZSTD_isError(result)) {
    throw std::runtime_error(std::string("zstd compression failed: ") + ZSTD_getErrorName(result));
  }
}

}  // namespace

struct ZstdFrames::Impl {
  // Held by reference, so the stream must outlive this object.
  std::ostream& out;
  ZSTD_CCtx* context = ZSTD_createCCtx();
  std::string input;   // waiting to be handed to zstd in one call
  std::string output;  // one call's compressed bytes
  std::uint64_t frameInput = 0;

  explicit Impl(std::ostream& stream) : out(stream) {
    if (context == nullptr) {
      throw std::runtime_error("zstd compression failed: no memory for its context");
    }
    Check(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, compressionLevel));
    Check(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1));
    // This capacity is Write's fill mark: it never appends past it, so the buffer does not grow.
    input.reserve(ZSTD_CStreamInSize());
    output.resize(ZSTD_CStreamOutSize());
  }
  ~Impl() { ZSTD_freeCCtx(context); }

  // Hands the waiting input to zstd; ZSTD_e_end also closes the frame.
  void Compress(ZSTD_EndDirective mode) {
    ZSTD_inBuffer in{input.data(), input.size(), 0};
    std::size_t left = 0;
    // When closing, zstd returns how much it still has to flush, so the loop runs until 0.
    // Otherwise consuming the input is enough; zstd may hold output back for a later call.
    do {
      ZSTD_outBuffer compressed{output.data(), output.size(), 0};
      left = ZSTD_compressStream2(context, &compressed, &in, mode);
      Check(left);
      out.write(output.data(), static_cast<std::streamsize>(compressed.pos));
    } while (mode == ZSTD_e_end ? left != 0 : in.pos < in.size);
    input.clear();
  }
};

ZstdFrames::ZstdFrames(std::ostream& out) : impl_(std::make_unique<Impl>(out)) {}

ZstdFrames::~ZstdFrames() = default;

void ZstdFrames::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t room = impl_->input.capacity() - impl_->input.size();
    std::string_view part = bytes.substr(0, room);
    impl_->input += part;
    impl_->frameInput += part.size();
    bytes.remove_prefix(part.size());
    if (impl_->input.size() == impl_->input.capacity()) {
      impl_->Compress(ZSTD_e_continue);
    }
  }
}

void ZstdFrames::EndOfTraceFrame() {
  // Counts uncompressed bytes: at 1,048,575 the frame stays open, at 1,048,576 it closes.
  if (impl_->frameInput >= frameInputBytes) {
    impl_->Compress(ZSTD_e_end);
    impl_->frameInput = 0;
  }
}

void ZstdFrames::Finish() {
  // Nothing since the last frame's end: an empty frame would only add bytes.
  if (impl_->frameInput > 0) {
    impl_->Compress(ZSTD_e_end);
    impl_->frameInput = 0;
  }
}

}  // namespace sim
