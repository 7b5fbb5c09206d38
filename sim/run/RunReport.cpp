/*
 * Writes the end-of-run summary as plain text to an open stream. The figures come from the
 * summary, while the settings decide whether the window, trace and picture lines appear.
 */
#include "sim/run/RunReport.h"

namespace sim {

void PrintRunReport(std::FILE* out, const std::string& scenarioPath, const RunSettings& settings,
                    const RunSummary& summary) {
  // A run with no measured time shows 0 instead of dividing by zero; 300 frames in 2.5 s show as
  // 120.
  double fps = summary.wallSeconds > 0.0 ? summary.frames / summary.wallSeconds : 0.0;
  std::fprintf(out, "ran %llu frames of %s in %.2f s (%.0f frames per second)\n",
               static_cast<unsigned long long>(summary.frames), scenarioPath.c_str(),
               summary.wallSeconds, fps);
  if (settings.window) {
    std::fprintf(out,
                 "trace and pictures cover frames %llu to %llu; the counts are of the whole run\n",
                 static_cast<unsigned long long>(summary.window.from),
                 static_cast<unsigned long long>(summary.window.to));
  }
  std::fprintf(out, "natives called:\n");
  // This map and the one of unknown hashes are ordered, so names come out sorted and hashes
  // ascending, whatever order the calls came in.
  for (const auto& [name, count] : summary.nativesByName) {
    std::fprintf(out, "  %-32s %10llu\n", name.c_str(), static_cast<unsigned long long>(count));
  }
  std::fprintf(out, "unknown hashes:%s\n", summary.unknownHashes.empty() ? " none" : "");
  for (const auto& [hash, count] : summary.unknownHashes) {
    std::fprintf(out, "  0x%08x %10llu\n", hash, static_cast<unsigned long long>(count));
  }
  std::fprintf(out, "calls with an error: %llu\n", static_cast<unsigned long long>(summary.errors));
  if (settings.trace) {
    std::fprintf(out, "trace: %s\n", TracePath(settings).string().c_str());
  }
  if (settings.pictures) {
    // Left without a newline so that the count of frame pictures can join the same line; the fputs
    // below ends it in both cases.
    std::fprintf(out, "pictures: %s and %s", (settings.outDir / "sheet.png").string().c_str(),
                 (settings.outDir / "timeline.png").string().c_str());
    if (summary.framePictures > 0) {
      std::fprintf(
          out, ", %llu frame%s in %s", static_cast<unsigned long long>(summary.framePictures),
          summary.framePictures == 1 ? "" : "s", (settings.outDir / "frames").string().c_str());
    }
    std::fputs("\n", out);
  }
}

}  // namespace sim
