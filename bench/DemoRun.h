// The demo scenario run as `halvenor-sim run` runs it, without pictures, with
// the trace on or off, into a folder of the process's own.
#pragma once

#include <cstdint>
#include <filesystem>

#include "sim/run/ScenarioRun.h"
#include "sim/world/Scenario.h"

class DemoRun {
 public:
  explicit DemoRun(bool trace);
  ~DemoRun();
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  void Run();
  std::uint64_t Frames() const { return scenario_.frames; }
  std::filesystem::path TracePath() const { return settings_.outDir / "trace.jsonl"; }
  // Lines of the trace the last run wrote.
  std::uint64_t TraceLines() const;

 private:
  sim::Scenario scenario_;
  sim::RunSettings settings_;
};
