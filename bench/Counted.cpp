#include "bench/Counted.h"

#include <valgrind/callgrind.h>

#include <functional>
#include <map>

#include "bench/Answers.h"
#include "bench/CallPath.h"
#include "bench/Frames.h"
#include "bench/WaitingThread.h"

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
    {"frame/overlay_off_idle", [](int n, std::ostream& out) { CountFrames(FrameKind::OverlayOffIdle, n, out); }},
    {"frame/overlay_on", [](int n, std::ostream& out) { CountFrames(FrameKind::OverlayOn, n, out); }},
    {"frame/worst_case", [](int n, std::ostream& out) { CountFrames(FrameKind::WorstCase, n, out); }},
    {"wait/host", CountWaits},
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
