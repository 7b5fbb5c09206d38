/*
 * Builds the picture on one canvas from back to front; grading runs before the HUD and the draws,
 * so the filter leaves their colours alone.
 */
#include "sim/render/FramePicture.h"

#include "sim/render/Backdrop.h"
#include "sim/render/GameHud.h"
#include "sim/render/OverlayDraws.h"
#include "sim/render/ScreenFilter.h"

namespace sim::render {

Canvas RenderFrame(const FrameSnapshot& snapshot) {
  Canvas canvas(frameWidth, frameHeight);
  PaintBackdrop(canvas, snapshot);
  GradeByFilter(canvas, snapshot.filter);
  if (!snapshot.hudHidden) {
    DrawGameHud(canvas, snapshot);
  }
  DrawAll(canvas, snapshot.draws);
  return canvas;
}

}  // namespace sim::render
