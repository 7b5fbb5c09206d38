/*
 * Draws one frame from its trace lines, as a whole scene or as draws on a backdrop, and returns
 * the PNG's bytes.
 */
#include "sim/view/TracedPictures.h"

#include "sim/render/FramePicture.h"
#include "sim/render/OverlayDraws.h"
#include "sim/render/PngFile.h"

namespace sim::view {

namespace {

constexpr render::Rgb plainBackdrop{72.0f, 76.0f, 84.0f};

}  // namespace

std::string TracedPictures::Picture(std::uint64_t frame,
                                    const std::vector<std::string>& lines) const {
  // Reading works on a copy, so textures_ stays as it was and each picture starts from the same
  // textures.
  TraceSnapshots snapshots = textures_;
  TracedFrame traced = snapshots.Read(frame, lines);
  std::vector<std::uint8_t> png;
  if (traced.withState) {
    png = render::EncodePng(render::RenderFrame(traced.snapshot));
  } else {
    render::Canvas canvas(render::frameWidth, render::frameHeight, plainBackdrop);
    render::DrawAll(canvas, traced.snapshot.draws);
    png = render::EncodePng(canvas);
  }
  return std::string(png.begin(), png.end());
}

}  // namespace sim::view
