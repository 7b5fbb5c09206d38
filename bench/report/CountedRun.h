// What `halvenor-bench count` printed beside its callgrind profile.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CountedRecord {
  std::string native;
  int slots = 0;
};

struct CountedRun {
  long long repeats = 0;               // calls, frames, runs or pictures inside the collected span
  long long lines = 0;                 // trace lines the runs wrote
  std::string check;                   // "ok", or what made the checked frame differ
  std::vector<CountedRecord> records;  // the checked frame's records
};

// Throws std::runtime_error when the file cannot be read or names no repeats.
CountedRun ReadCountedRun(const std::filesystem::path& path);
