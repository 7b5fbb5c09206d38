/*
 * Reads the key at the start of each line and stores what follows in the matching field, skipping
 * lines with other keys.
 */
#include "bench/report/CountedRun.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

CountedRun ReadCountedRun(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) {
    throw std::runtime_error("cannot read " + path.string());
  }
  CountedRun run;
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "calls" || key == "frames" || key == "runs" || key == "pictures") {
      fields >> run.repeats;
    } else if (key == "lines") {
      fields >> run.lines;
    } else if (key == "check:") {
      // The message may contain spaces, so the rest of the line is taken.
      std::getline(fields >> std::ws, run.check);
    } else if (key == "record") {
      CountedRecord record;
      fields >> record.native >> record.slots;
      run.records.push_back(record);
    }
  }
  // The report divides by repeats, so zero must not get through.
  if (run.repeats <= 0) {
    throw std::runtime_error(path.string() + " names no calls, frames, runs or pictures");
  }
  return run;
}
