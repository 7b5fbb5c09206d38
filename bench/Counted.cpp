#include "bench/Counted.h"

#include <valgrind/callgrind.h>

#include <functional>
#include <map>

#include "bench/CallPath.h"
#include "bench/Frames.h"

namespace {

constexpr RectArgs rect{0.5f, 0.25f, 0.125f, 0.0625f, 200, 100, 50, 255};
constexpr SpriteArgs sprite{11, 0.5f, 0.5f, 0.00304f, 0.0047f, 0.0f, -1, -1, -1, 230};
constexpr BoxArgs box{9.8f, 19.8f, 0.8f, 10.2f, 20.2f, 1.2f};

template <typename Call>
void CountCalls(int repeats, Call call) {
  sim::Host& host = sim::Host::Instance();
  host.Reset();
  host.recording = false;
  host.Handle("TIMERA", [](sim::NativeCall& c) { c.Return(151); });
  host.Handle("IS_AREA_OCCUPIED", [](sim::NativeCall& c) { c.ReturnBool(false); });
  call();  // the host's first call builds its tables
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < repeats; ++i) {
    call();
  }
  CALLGRIND_TOGGLE_COLLECT;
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
}

using Workload = std::function<void(int, std::ostream&)>;

// clang-format off
const std::map<std::string_view, Workload>& Workloads() {
  static const std::map<std::string_view, Workload> workloads = {
    {"TIMERA/wrapper", [](int n, std::ostream&) { CountCalls(n, [] { TimeraThroughWrapper(); }); }},
    {"TIMERA/by_hand", [](int n, std::ostream&) { CountCalls(n, [] { TimeraByHand(); }); }},
    {"DRAW_RECT/wrapper", [](int n, std::ostream&) { CountCalls(n, [] { DrawRectThroughWrapper(rect); }); }},
    {"DRAW_RECT/by_hand", [](int n, std::ostream&) { CountCalls(n, [] { DrawRectByHand(rect); }); }},
    {"DRAW_SPRITE/wrapper", [](int n, std::ostream&) { CountCalls(n, [] { DrawSpriteThroughWrapper(sprite); }); }},
    {"DRAW_SPRITE/by_hand", [](int n, std::ostream&) { CountCalls(n, [] { DrawSpriteByHand(sprite); }); }},
    {"IS_AREA_OCCUPIED/wrapper", [](int n, std::ostream&) { CountCalls(n, [] { IsAreaOccupiedThroughWrapper(box); }); }},
    {"IS_AREA_OCCUPIED/by_hand", [](int n, std::ostream&) { CountCalls(n, [] { IsAreaOccupiedByHand(box); }); }},
    {"frame/overlay_off_idle", [](int n, std::ostream& out) { CountFrames(FrameKind::OverlayOffIdle, n, out); }},
    {"frame/overlay_on", [](int n, std::ostream& out) { CountFrames(FrameKind::OverlayOn, n, out); }},
    {"frame/worst_case", [](int n, std::ostream& out) { CountFrames(FrameKind::WorstCase, n, out); }},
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
