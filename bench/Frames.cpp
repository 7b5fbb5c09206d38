/*
 * Brings the plug-in into one of three known states and checks that a frame there does the
 * expected work. The constructor sets up the fixed world and plays the key presses that lead to
 * the state. CheckNextFrame then records a single frame and compares its native calls with the
 * counts for that kind. Frames after that run with recording off.
 */
#include "bench/Frames.h"

#include <algorithm>
#include <initializer_list>

#include "bench/Answers.h"
#include "sim/world/Scenario.h"

namespace {

using sim::f3Key;
using sim::f4Key;
using sim::rightMouseButtonKey;
using sim::tabKey;

constexpr int probesPerAim = 240;

// The handlers go in after the reset, which would otherwise remove them.
sim::Host& FreshHost() {
  sim::Host& host = sim::Host::Instance();
  host.Reset();
  AnswerFromFixedWorld(host);
  host.recording = false;
  return host;
}

// Sets every scenario key, not just those listed, so a key left out of the next call is released.
// An empty list releases them all.
void RunFrameWith(sim::Host& host, std::initializer_list<int> keysDown) {
  for (const sim::ScenarioKey& key : sim::scenarioKeys) {
    host.SetKeyDown(key.code,
                    std::find(keysDown.begin(), keysDown.end(), key.code) != keysDown.end());
  }
  host.RunFrame();
}

// F4 shows the overlay; TAB starts the ability and F3 the switch, whose start
// waits one frame; stages 1 to 4 each end at once on timer A, so the fifth
// frame after the presses flies with the right button held throughout.
void EnterWorstCase(sim::Host& host) {
  RunFrameWith(host, {f4Key});
  RunFrameWith(host, {tabKey, f3Key, rightMouseButtonKey});
  // F4, TAB and F3 are released here after a frame each, while the right button is still down when
  // the loop ends.
  for (int frame = 0; frame < 3; ++frame) {
    RunFrameWith(host, {rightMouseButtonKey});
  }
}

// Gives an empty string on a match, so results can be appended and an empty total means success. A
// mismatch reads like "IS_AREA_OCCUPIED called 239 times, expected 240; ".
std::string Expect(const std::vector<sim::Event>& events, std::string_view name,
                   std::size_t count) {
  std::size_t seen = CountNamed(events, name);
  if (seen == count) {
    return {};
  }
  return std::string(name) + " called " + std::to_string(seen) + " times, expected " +
         std::to_string(count) + "; ";
}

// Counts calls without a known name too, which CountNamed leaves out.
std::size_t CountCalls(const std::vector<sim::Event>& events) {
  return std::count_if(events.begin(), events.end(), [](const sim::Event& event) {
    return std::holds_alternative<sim::NativeEvent>(event);
  });
}

}  // namespace

std::size_t CountNamed(const std::vector<sim::Event>& events, std::string_view name) {
  return std::count_if(events.begin(), events.end(), [name](const sim::Event& event) {
    const auto* call = std::get_if<sim::NativeEvent>(&event);
    return call != nullptr && call->info != nullptr && call->info->name == name;
  });
}

MeasuredFrames::MeasuredFrames(FrameKind kind)
    : host_(FreshHost()), kind_(kind), plugin_(sim::BuiltPluginPath()) {
  switch (kind) {
    case FrameKind::OverlayOffIdle:
      RunFrameWith(host_, {});
      break;
    case FrameKind::OverlayOn:
      RunFrameWith(host_, {f4Key});
      // A second frame without F4 ends the key press before anything is measured.
      RunFrameWith(host_, {});
      break;
    case FrameKind::WorstCase:
      EnterWorstCase(host_);
      break;
  }
}

// The checked frame is a real one and moves the plug-in on, which is why WorstCaseFrames starts
// with one frame fewer than a load allows. Its events stay in the host afterwards, and CountFrames
// lists them.
std::string MeasuredFrames::CheckNextFrame() {
  host_.events.clear();
  host_.recording = true;
  // No keys are set here, so the last ones given still hold; the worst case needs the right button
  // to stay down.
  host_.RunFrame();
  host_.recording = false;
  const std::vector<sim::Event>& events = host_.events;
  std::string problems;
  switch (kind_) {
    case FrameKind::OverlayOffIdle:
      problems += Expect(events, "GET_PLAYER_CHAR", 1);
      if (CountCalls(events) != 3) {
        problems += "an idle frame makes the three calls of the player lookup only; ";
      }
      break;
    case FrameKind::OverlayOn:
      problems += Expect(events, "HIDE_HUD_AND_RADAR_THIS_FRAME", 1);
      problems += Expect(events, "IS_AREA_OCCUPIED", 0);
      problems += Expect(events, "SET_TIMECYCLE_MODIFIER", 0);
      break;
    case FrameKind::WorstCase:
      problems += Expect(events, "HIDE_HUD_AND_RADAR_THIS_FRAME", 1);
      problems += Expect(events, "IS_AREA_OCCUPIED", probesPerAim);
      problems += Expect(events, "GET_CLOSEST_CHAR", probesPerAim);
      problems += Expect(events, "IS_PLAYER_FREE_AIMING_AT_CHAR", probesPerAim);
      problems += Expect(events, "SET_TIMECYCLE_MODIFIER", 1);  // the ability's filter
      problems += Expect(events, "POINT_CAM_AT_COORD", 1);      // the fly stage
      problems += Expect(events, "SET_CHAR_COORDINATES", 0);    // still flying
      problems += Expect(events, "TIMERB", 2);                  // the flash is drawn
      break;
  }
  return problems;
}
