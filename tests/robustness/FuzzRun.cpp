#include "tests/robustness/FuzzRun.h"

#include <memory>

#include "host/CustomFiberThread.h"
#include "host/OverlayState.h"
#include "tests/robustness/FuzzedHost.h"
#include "tests/robustness/InvariantChecker.h"

extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID);

namespace halvenor_robust {

namespace {

constexpr DWORD dllProcessDetach = 0;
std::uint64_t framesRun = 0;
// Ended inside the start, the body finishes that pass and leaves on the next.
constexpr int framesToReturn = 3;

// The plug-in's objects are part of this program, so a fresh load is what the
// loader would do: the state as built, the thread object constructed, attach.
// Unloading destroys the object and builds the next load's at once, so that
// the program's own static destructor finds one to destroy.
class InProcessPlugin {
 public:
  InProcessPlugin() {
    state = OverlayState{};
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  }
  ~InProcessPlugin() {
    DllMain(nullptr, dllProcessDetach, nullptr);
    std::destroy_at(&scriptThread);
    std::construct_at(&scriptThread);
  }
  InProcessPlugin(const InProcessPlugin&) = delete;
  InProcessPlugin& operator=(const InProcessPlugin&) = delete;
};

}  // namespace

std::vector<std::string> RunInput(const std::uint8_t* data, std::size_t size) {
  sim::Host& host = sim::Host::Instance();
  host.Reset();
  InputBytes input(data, size);
  FuzzedHost fuzzed(host, input);
  InvariantChecker checker(fuzzed.world);
  host.onEvent = [&checker](const sim::Event& event) { checker.OnEvent(event); };

  std::vector<std::string> failures;
  {
    InProcessPlugin plugin;
    std::uint32_t endFrame = input.NextFromBack();
    endFrame |= static_cast<std::uint32_t>(input.NextFromBack()) << 8;
    // One frame past the input lets a start that waits inside its pass begin.
    int framesPastInput = 0;
    for (std::uint32_t frame = 0; frame != endFrame && checker.Failures().empty(); ++frame) {
      if (input.Exhausted() && framesPastInput++ > 0 && !checker.AwaitingSequenceEnd()) {
        break;
      }
      fuzzed.BeginFrame(input.NextFromBack());
      host.RunFrame();
      ++framesRun;
      checker.AfterFrame();
    }
    host.EndThreads();
    for (int frame = 0; frame < framesToReturn && !host.AllThreadsReturned(); ++frame) {
      host.RunFrame();
      ++framesRun;
      checker.AfterFrame();
    }
    failures = checker.Failures();
    if (!host.AllThreadsReturned()) {
      failures.push_back("the thread body did not return once told the thread had ended");
    }
  }
  host.onEvent = nullptr;
  host.Reset();
  return failures;
}

std::uint64_t FramesRun() {
  return framesRun;
}

}  // namespace halvenor_robust
