#include "overlay/Ability.h"

#include "host/Keys.h"
#include "host/OverlayState.h"

namespace {

constexpr float meterFull = 100.0f;
constexpr float refillStep = 0.1f;
constexpr float drainStep = 0.7f;
constexpr float slowestTimeScale = 0.5f;
constexpr float meterPerTimeScale = 300.0f;
constexpr float abilityFireDamage = 50000.0f;
constexpr float normalTimeScale = 1.0f;
constexpr float normalFireDamage = 1.0f;

void EndSpecialAbility() {
  state.abilityActive = 0;
  SET_TIME_SCALE(normalTimeScale);
  CLEAR_TIMECYCLE_MODIFIER();
  SET_CHAR_FIRE_DAMAGE_MULTIPLIER(state.playerPed, normalFireDamage);
}

}  // namespace

// Stops at the first value not below full, so the meter may rest just above 100.
void RechargeSpecialMeter() {
  if (meterFull > state.specialMeter) {
    state.specialMeter = state.specialMeter + refillStep;
  }
}

// Sent again on every running frame: other features share the time scale and filter.
void UpdateSpecialAbility() {
  if (state.abilityActive <= 0) {
    return;
  }
  if (state.specialMeter > 0.0f) {
    state.specialMeter = state.specialMeter - drainStep;
    SET_TIME_SCALE(slowestTimeScale - state.specialMeter / meterPerTimeScale);
    SET_TIMECYCLE_MODIFIER("cabaret");
    SET_CHAR_FIRE_DAMAGE_MULTIPLIER(state.playerPed, abilityFireDamage);
  } else {
    EndSpecialAbility();
  }
}

// Starting only arms the mode; the first drain comes with the next frame.
void HandleAbilityKey() {
  if (!KeyLatch(state.abilityKeyLatch, tabKey)) {
    return;
  }
  if (state.abilityActive == 0) {
    state.abilityActive = 1;
    return;
  }
  EndSpecialAbility();
}
