/*
 * Follows the switch sequence from outside by comparing the shared state record's switchStage with
 * the value seen last. OnEvent looks at it on every native call and counts flash starts;
 * AfterFrame looks once more, weighs the frame's stage changes against its flashes and clears both
 * counts. AfterFrame must therefore run once per frame, after that frame's events. Broken promises
 * are gathered as text and stop nothing.
 */
#include "tests/robustness/InvariantChecker.h"

#include <bit>
#include <variant>

#include "host/OverlayState.h"

namespace halvenor_robust {

namespace {

constexpr std::int32_t finishingStage = 8;
constexpr float lowestMeter = -0.7f;
constexpr float highestMeter = 100.1f;
constexpr float flashMilliseconds = 50.0f;
constexpr std::uint32_t setTimerBHash = sim::HashNativeName("SETTIMERB");

}  // namespace

void InvariantChecker::Fail(std::string failure) {
  failures_.push_back("frame " + std::to_string(frames_) + ": " + std::move(failure));
}

// Called for every native the plug-in calls: names are compared by hash and
// failures spelt out only when there is one.
void InvariantChecker::OnEvent(const sim::Event& event) {
  const auto* call = std::get_if<sim::NativeEvent>(&event);
  if (call == nullptr) {
    return;
  }
  std::string_view name = call->info != nullptr ? call->info->name : "unknown native";
  if (!call->error.empty()) {
    Fail(std::string(name) + ": " + call->error);
  }
  ObserveStage();
  CheckState(name);
  if (call->info != nullptr && call->info->hash == setTimerBHash) {
    // flashDuration is read as the call arrives, so it has to be 50 by then; set afterwards, it
    // counts as no flash.
    if (state.flashDuration != flashMilliseconds || call->slots.at(0).word != 0) {
      Fail("timer B restarted without starting a 50 ms flash");
    } else {
      ++flashesThisFrame_;
    }
  }
}

void InvariantChecker::CheckState(std::string_view where) {
  // Written as a negated range so that NaN, which fails both comparisons, is reported too; so are
  // the two bounds themselves.
  if (!(state.specialMeter > lowestMeter && state.specialMeter < highestMeter)) {
    Fail("specialMeter " + std::to_string(state.specialMeter) + " at " + std::string(where));
  }
  if (state.abilityActive != 0 && state.abilityActive != 1) {
    Fail("abilityActive " + std::to_string(state.abilityActive) + " at " + std::string(where));
  }
}

// Stages only ever go up by one, and from the finishing stage back to idle.
void InvariantChecker::ObserveStage() {
  std::int32_t stage = state.switchStage;
  if (stage == lastStage_) {
    return;
  }
  if (stage > lastStage_) {
    // Counts steps, not sightings: going from 1 to 4 between two looks adds 3 and calls for three
    // flashes.
    stageChangesThisFrame_ += stage - lastStage_;
  } else {
    // Counts the rest of the way to stage 8, then on from idle: 7 to 0 adds 1, 8 to 0 adds 0, and
    // 7 to 1 adds 2.
    stageChangesThisFrame_ += finishingStage - lastStage_ + stage;
    running_ = false;
    endedThisFrame_ = true;
  }
  if (lastStage_ == 0 || stage < lastStage_) {
    running_ = stage != 0;
    startFrame_ = frames_;
    timerAFaultsAtStart_ = world_.timerAFaults;
  }
  lastStage_ = stage;
}

bool InvariantChecker::AwaitingSequenceEnd() const {
  return running_ && world_.positionsFinite && world_.timerAFaults == timerAFaultsAtStart_;
}

void InvariantChecker::OnSequenceEnd() {
  if (std::bit_cast<std::uint32_t>(world_.timeScale) != std::bit_cast<std::uint32_t>(1.0f)) {
    Fail("the sequence ended with time scale " + std::to_string(world_.timeScale));
  }
  if (world_.filter) {
    Fail("the sequence ended with the screen filter " + *world_.filter);
  }
  if (world_.scriptedCamsActive) {
    Fail("the sequence ended with the scripted cameras on");
  }
  if (!world_.liveScriptedCams.empty()) {
    Fail("the sequence ended with " + std::to_string(world_.liveScriptedCams.size()) +
         " scripted camera(s) not released");
  }
}

void InvariantChecker::AfterFrame() {
  ObserveStage();
  CheckState("the end of the frame");
  if (state.switchStage < 0 || state.switchStage >= finishingStage) {
    Fail("a pass would start at switchStage " + std::to_string(state.switchStage));
  }
  if (stageChangesThisFrame_ != flashesThisFrame_) {
    Fail(std::to_string(stageChangesThisFrame_) + " stage change(s) but " +
         std::to_string(flashesThisFrame_) + " flash(es) started");
  }
  // Judged only now, so that what is restored later in the frame, after the stage has dropped,
  // still counts.
  if (endedThisFrame_) {
    OnSequenceEnd();
  }
  if (AwaitingSequenceEnd() && frames_ - startFrame_ > framesToEndASequence) {
    Fail("the sequence did not end within " + std::to_string(framesToEndASequence) + " frames");
    // Stops the watch, so one overlong sequence is reported once and not on each later frame.
    running_ = false;
  }
  stageChangesThisFrame_ = 0;
  flashesThisFrame_ = 0;
  endedThisFrame_ = false;
  ++frames_;
}

}  // namespace halvenor_robust
