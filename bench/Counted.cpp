#include "bench/Counted.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <functional>
#include <map>

#include "bench/Answers.h"
#include "bench/CallPath.h"
#include "bench/DemoRun.h"
#include "bench/DemoSnapshots.h"
#include "bench/Frames.h"
#include "bench/HandWrittenMarch.h"
#include "bench/WaitingThread.h"
#include "sim/render/FramePicture.h"
#include "sim/render/PngFile.h"

namespace {

// Each repeat is one block of callsPerBlock calls.
template <typename Block>
void CountCalls(int repeats, Block block, std::ostream& out) {
  PrepareHostForCalls(sim::Host::Instance());
  block();  // the host's first call builds its tables
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < repeats; ++i) {
    block();
  }
  CALLGRIND_TOGGLE_COLLECT;
  out << "calls " << static_cast<long long>(repeats) * callsPerBlock << "\n";
}

void CountFrames(FrameKind kind, int repeats, std::ostream& out) {
  MeasuredFrames frames(kind);
  std::string problems = frames.CheckNextFrame();
  out << "check: " << (problems.empty() ? "ok" : problems) << "\n";
  // The checked frame's records, one line each: name and filled slots.
  for (const sim::Event& event : sim::Host::Instance().events) {
    if (const auto* call = std::get_if<sim::NativeEvent>(&event)) {
      out << "record " << (call->info != nullptr ? call->info->name : "?") << " "
          << call->slots.size() << "\n";
    }
  }
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < repeats; ++i) {
    frames.RunFrame();
  }
  CALLGRIND_TOGGLE_COLLECT;
  out << "frames " << repeats << "\n";
}

void CountWaits(int repeats, std::ostream& out) {
  WaitingThread thread;
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < repeats; ++i) {
    thread.RoundTrip();
  }
  CALLGRIND_TOGGLE_COLLECT;
  out << "calls " << repeats << "\n";
}

// The march written by hand against the fixed world of the worst-case frame:
// every cube occupied and nobody aimed at, so every march takes all its steps,
// from the fixed camera's place along its line of sight.
void CountMarches(int repeats, std::ostream& out) {
  sim::Host& host = sim::Host::Instance();
  host.Reset();
  AnswerFromFixedWorld(host);
  std::uint32_t candidate = 0;
  const MarchInput input = {0.0f,       -5.0f,        12.0f, -0.6963642f,
                            0.6963642f, -0.17364818f, 1,     &candidate};
  host.events.clear();
  host.recording = true;
  bool found = MarchByHand(input);
  host.recording = false;
  bool allSteps = true;
  for (std::string_view name :
       {"IS_AREA_OCCUPIED", "GET_CLOSEST_CHAR", "IS_PLAYER_FREE_AIMING_AT_CHAR"}) {
    allSteps = allSteps && CountNamed(host.events, name) == marchSteps;
  }
  out << "check: " << (allSteps && !found ? "ok" : "the march did not take all its steps") << "\n";
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < repeats; ++i) {
    MarchByHand(input);
  }
  CALLGRIND_TOGGLE_COLLECT;
  out << "calls " << static_cast<long long>(repeats) * marchSteps << "\n";
}

// Whole runs of the demo scenario as halvenor-sim runs it, without pictures,
// the trace on or off: their difference is what the trace costs. A first run,
// outside the count and without the trace, builds the tables a process builds
// once; with the trace off, so that none of the trace's threads, which
// bench/run.sh counts whenever they encode or write, runs before the count.
void CountDemoRuns(bool trace, int repeats, std::ostream& out) {
  DemoRun(false).Run();
  DemoRun demo(trace);
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < repeats; ++i) {
    demo.Run();
  }
  CALLGRIND_TOGGLE_COLLECT;
  out << "runs " << repeats << "\n";
  if (trace) {
    out << "lines " << static_cast<long long>(repeats) * demo.TraceLines() << "\n";
  }
}

// The first `repeats` of the demo's pictures, each drawn and encoded as a PNG.
// The first picture, outside the count, builds the tables a process builds once.
void CountPictures(int repeats, std::ostream& out) {
  const std::vector<sim::FrameSnapshot> snapshots = DemoPictureSnapshots();
  sim::render::EncodePng(sim::render::RenderFrame(snapshots.front()));
  const auto pictures = std::min<std::size_t>(static_cast<std::size_t>(repeats), snapshots.size());
  CALLGRIND_TOGGLE_COLLECT;
  for (std::size_t i = 0; i < pictures; ++i) {
    sim::render::EncodePng(sim::render::RenderFrame(snapshots[i]));
  }
  CALLGRIND_TOGGLE_COLLECT;
  out << "pictures " << pictures << "\n";
}

using Workload = std::function<void(int, std::ostream&)>;

// clang-format off
const std::map<std::string_view, Workload>& Workloads() {
  static const std::map<std::string_view, Workload> workloads = {
    {"TIMERA/wrapper", [](int n, std::ostream& out) { CountCalls(n, TimeraBlockThroughWrapper, out); }},
    {"TIMERA/by_hand", [](int n, std::ostream& out) { CountCalls(n, TimeraBlockByHand, out); }},
    {"DRAW_RECT/wrapper", [](int n, std::ostream& out) { CountCalls(n, DrawRectBlockThroughWrapper, out); }},
    {"DRAW_RECT/by_hand", [](int n, std::ostream& out) { CountCalls(n, DrawRectBlockByHand, out); }},
    {"DRAW_SPRITE/wrapper", [](int n, std::ostream& out) { CountCalls(n, DrawSpriteBlockThroughWrapper, out); }},
    {"DRAW_SPRITE/by_hand", [](int n, std::ostream& out) { CountCalls(n, DrawSpriteBlockByHand, out); }},
    {"IS_AREA_OCCUPIED/wrapper", [](int n, std::ostream& out) { CountCalls(n, IsAreaOccupiedBlockThroughWrapper, out); }},
    {"IS_AREA_OCCUPIED/by_hand", [](int n, std::ostream& out) { CountCalls(n, IsAreaOccupiedBlockByHand, out); }},
    {"TIMERA/by_hand_tested", [](int n, std::ostream& out) { CountCalls(n, TimeraBlockByHandTested, out); }},
    {"DRAW_RECT/by_hand_tested", [](int n, std::ostream& out) { CountCalls(n, DrawRectBlockByHandTested, out); }},
    {"DRAW_SPRITE/by_hand_tested", [](int n, std::ostream& out) { CountCalls(n, DrawSpriteBlockByHandTested, out); }},
    {"IS_AREA_OCCUPIED/by_hand_tested", [](int n, std::ostream& out) { CountCalls(n, IsAreaOccupiedBlockByHandTested, out); }},
    {"GET_CLOSEST_CHAR/by_hand", [](int n, std::ostream& out) { CountCalls(n, GetClosestCharBlockByHand, out); }},
    {"IS_PLAYER_FREE_AIMING_AT_CHAR/by_hand", [](int n, std::ostream& out) { CountCalls(n, IsPlayerFreeAimingAtCharBlockByHand, out); }},
    {"frame/overlay_off_idle", [](int n, std::ostream& out) { CountFrames(FrameKind::OverlayOffIdle, n, out); }},
    {"frame/overlay_on", [](int n, std::ostream& out) { CountFrames(FrameKind::OverlayOn, n, out); }},
    {"frame/worst_case", [](int n, std::ostream& out) { CountFrames(FrameKind::WorstCase, n, out); }},
    {"wait/host", CountWaits},
    {"march/by_hand", CountMarches},
    {"trace/demo_on", [](int n, std::ostream& out) { CountDemoRuns(true, n, out); }},
    {"trace/demo_off", [](int n, std::ostream& out) { CountDemoRuns(false, n, out); }},
    {"render/picture", CountPictures},
  };
  return workloads;
}
// clang-format on

}  // namespace

bool RunCounted(std::string_view name, int repeats, std::ostream& out) {
  auto found = Workloads().find(name);
  if (found == Workloads().end()) {
    return false;
  }
  found->second(repeats, out);
  return true;
}
