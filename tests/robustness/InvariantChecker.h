// The promises the plug-in keeps whatever its host answers, checked on every
// native call the host records and after every frame:
// - the special meter stays in (-0.7, 100.1) and abilityActive is 0 or 1;
// - a pass starts with switchStage 0 to 7;
// - no native is called once IsThreadAlive has answered false (nor any the
//   host refuses);
// - every stage change of the switch sequence starts a flash;
// - while positions are finite and timer A advances, a sequence ends within
//   a bounded number of frames, leaving time scale 1.0, no screen filter,
//   scripted cameras off and its camera released.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/scripthook/Events.h"
#include "tests/robustness/FuzzedHost.h"

namespace halvenor_robust {

class InvariantChecker {
 public:
  // Timed stages at one millisecond a frame, the two frames of the start, and
  // the longest flight floats allow: a coordinate that eases from the largest
  // float toward one of the smallest takes about 35 passes for each of 277
  // binades before the easing stops moving it.
  static constexpr std::uint64_t framesToEndASequence = 6 * 152 + 2 + 10000;

  explicit InvariantChecker(const FuzzWorld& world) : world_(world) {}

  void OnEvent(const sim::Event& event);
  void AfterFrame();

  // A sequence is under way whose end the checks above promise.
  bool AwaitingSequenceEnd() const;
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  void CheckState(std::string_view where);
  void ObserveStage();
  void OnSequenceEnd();
  void Fail(std::string failure);

  const FuzzWorld& world_;
  std::vector<std::string> failures_;
  std::uint64_t frames_ = 0;

  std::int32_t lastStage_ = 0;
  int stageChangesThisFrame_ = 0;
  int flashesThisFrame_ = 0;
  bool endedThisFrame_ = false;

  bool running_ = false;
  std::uint64_t startFrame_ = 0;
  std::uint32_t timerAFaultsAtStart_ = 0;
};

}  // namespace halvenor_robust
