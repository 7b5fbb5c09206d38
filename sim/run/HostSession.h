// What every run of the plug-in in the host holds while it goes: a host
// cleared of an earlier run's handlers, and the phase the plug-in's code runs
// in, for the run guard's reports.
#pragma once

#include <cstdint>

#include "sim/run/RunGuard.h"
#include "sim/scripthook/Host.h"

namespace sim {

// Leaves the host without handlers, hooks or events of the run, however it ends.
struct HostSession {
  HostSession() { Host::Instance().Reset(); }
  ~HostSession() { Host::Instance().Reset(); }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;
};

// The plug-in's code runs while one lives: a fault names the phase, and the
// watchdog times it.
struct InPlugin {
  InPlugin(guard::Phase phase, std::uint64_t frame) { guard::EnterPlugin(phase, frame); }
  ~InPlugin() { guard::LeavePlugin(); }
  InPlugin(const InPlugin&) = delete;
  InPlugin& operator=(const InPlugin&) = delete;
};

}  // namespace sim
