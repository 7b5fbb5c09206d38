/*
 * Walks a ray outward from the camera and stops at the first point whose probe succeeds. A probe
 * makes up to three host calls: is the small box occupied, which character is closest, does the
 * player aim at it. An empty box ends the probe after the first call.
 */
#include "bench/HandWrittenMarch.h"

#include "bench/HandFilledRecord.h"

namespace {

inline bool ProbeByHand(float x, float y, float z, const MarchInput& input) {
  NativeContext area;
  FillHeader(area, 11);
  area.argSlots[0] = Bits(x - 0.2f);
  area.argSlots[1] = Bits(y - 0.2f);
  area.argSlots[2] = Bits(z - 0.2f);
  area.argSlots[3] = Bits(x + 0.2f);
  area.argSlots[4] = Bits(y + 0.2f);
  area.argSlots[5] = Bits(z + 0.2f);
  area.argSlots[6] = 0;
  area.argSlots[7] = 0;
  area.argSlots[8] = 1;
  area.argSlots[9] = 0;
  area.argSlots[10] = 0;
  HostSpeedyInvoke(&area, isAreaOccupiedHash);
  if ((area.argSlots[0] & 0xffu) == 0) {
    return false;
  }
  NativeContext closest;
  FillHeader(closest, 7);
  closest.argSlots[0] = Bits(x);
  closest.argSlots[1] = Bits(y);
  closest.argSlots[2] = Bits(z);
  closest.argSlots[3] = Bits(1.0f);
  closest.argSlots[4] = 1;
  closest.argSlots[5] = 1;
  closest.argSlots[6] =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(input.candidate));
  HostSpeedyInvoke(&closest, getClosestCharHash);
  NativeContext aiming;
  FillHeader(aiming, 2);
  aiming.argSlots[0] = input.playerIndex;
  // Read only after the call above, which was given this address in slot 6; if nothing was written
  // there, the previous value is used.
  aiming.argSlots[1] = *input.candidate;
  HostSpeedyInvoke(&aiming, isPlayerFreeAimingAtCharHash);
  return (aiming.argSlots[0] & 0xffu) != 0;
}

}  // namespace

[[gnu::flatten]] bool MarchByHand(const MarchInput& input) {
  float distance = 4.0f;
  do {
    float x = input.cameraX + distance * input.dirX;
    float y = input.cameraY + distance * input.dirY;
    float z = input.cameraZ + distance * input.dirZ;
    // Stepped before the probe, so the loop condition tests the next distance: nominally (100 - 4)
    // / 0.4 = 240 probes, the first at 4.0.
    distance = distance + 0.4f;
    if (ProbeByHand(x, y, z, input)) {
      return true;
    }
  } while (100.0f > distance);
  return false;
}
