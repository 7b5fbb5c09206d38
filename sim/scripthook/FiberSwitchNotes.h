// Tells AddressSanitizer when a thread body's fiber takes the machine stack and
// when it hands it back, so that each stack is checked against its own bounds
// (and an exception thrown on the fiber clears only the fiber's stack). In a
// build without the sanitizer every member does nothing.
#pragma once

#include <cstddef>

#if HALVENOR_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

namespace sim {

class FiberSwitchNotes {
 public:
  void SetBodyStack(const void* bottom, std::size_t size) {
    bodyBottom_ = bottom;
    bodySize_ = size;
  }

#if HALVENOR_ASAN_FIBERS
  // Host side, around resuming the body.
  void HostLeaving() {
    __sanitizer_start_switch_fiber(&hostFakeStack_, bodyBottom_, bodySize_);
  }
  void HostBack() {
    __sanitizer_finish_switch_fiber(hostFakeStack_, nullptr, nullptr);
  }
  // Body side: first thing on the fiber, around each yield, and last thing on it.
  void BodyStarted() {
    __sanitizer_finish_switch_fiber(nullptr, &hostBottom_, &hostSize_);
  }
  void BodyYielding() {
    __sanitizer_start_switch_fiber(&bodyFakeStack_, hostBottom_, hostSize_);
  }
  void BodyResumed() {
    __sanitizer_finish_switch_fiber(bodyFakeStack_, &hostBottom_, &hostSize_);
  }
  void BodyEnding() {
    __sanitizer_start_switch_fiber(nullptr, hostBottom_, hostSize_);
  }
#else
  void HostLeaving() {}
  void HostBack() {}
  void BodyStarted() {}
  void BodyYielding() {}
  void BodyResumed() {}
  void BodyEnding() {}
#endif

 private:
  const void* bodyBottom_ = nullptr;
  std::size_t bodySize_ = 0;
  const void* hostBottom_ = nullptr;
  std::size_t hostSize_ = 0;
  void* hostFakeStack_ = nullptr;
  void* bodyFakeStack_ = nullptr;
};

}  // namespace sim
