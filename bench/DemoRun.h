// The demo scenario run as `halvenor-sim run` runs it, with the trace and the
// pictures on or off, into a folder of the process's own: flushed to disk
// before it is put in place, or not, as `run --no-sync` leaves it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "sim/run/ScenarioRun.h"
#include "sim/world/Scenario.h"

class DemoRun {
 public:
  explicit DemoRun(bool trace, bool pictures = false,
                   sim::Durability durability = sim::Durability::Flushed);
  ~DemoRun();
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  void Run();
  std::uint64_t Frames() const { return scenario_.frames; }
  std::filesystem::path TracePath() const { return settings_.outDir / "trace.jsonl"; }
  // Lines of the trace the last run wrote.
  std::uint64_t TraceLines() const;
  // Frame pictures the last run wrote, besides its sheet and timeline.
  std::uint64_t Pictures() const { return pictures_; }

 private:
  sim::Scenario scenario_;
  sim::RunSettings settings_;
  std::uint64_t pictures_ = 0;
};
