// Everything the features remember between frames: one record, alive from load
// to unload, touched only by the script thread.
#pragma once

#include "natives/Natives.h"

struct SwitchTint {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  int32_t alpha = 0;
};

struct OverlayState {
  // Refreshed at the start of every frame.
  PlayerIndex playerIndex = 0;
  Ped playerPed = 0;

  // Overlay toggle and textures
  bool hudEnabled = false;
  bool hudKeyLatch = false;
  Texture reticleTexture = 0;
  Texture arrowTexture = 0;
  Texture starTexture = 0;

  // Game camera, fetched again right before each read
  Camera gameCam = 0;
  float compassCamRot[3] = {0.0f, 0.0f, 0.0f};

  // Special ability
  float specialMeter = 100.0f;
  int32_t abilityActive = 0;
  bool abilityKeyLatch = false;

  // Aiming reticle
  float aimDirX = 0.0f;
  float aimDirY = 0.0f;
  float aimDirZ = 0.0f;
  Ped aimCandidate = 0;

  // Switch-camera sequence and flash
  int32_t switchStage = 0;
  bool switchKeyLatch = false;
  Camera switchCam = 0;
  float switchCamX = 0.0f;
  float switchCamY = 0.0f;
  float switchCamZ = 0.0f;
  float switchPedX = 0.0f;
  float switchPedY = 0.0f;
  float switchAltitude = 0.0f;
  int32_t switchRiseOffset = 0;
  float switchDestX = 0.0f;
  float switchDestY = 0.0f;
  float switchGroundZ = 0.0f;
  SwitchTint switchTint;
  float flashDuration = 0.0f;
};

extern OverlayState state;
