#include "sim/view/ViewedRun.h"

#include <fstream>
#include <stdexcept>

#include "sim/view/TraceScan.h"

namespace sim::view {

ViewedRun OpenRun(const std::filesystem::path& dir) {
  if (!std::filesystem::is_directory(dir)) {
    throw std::runtime_error(dir.string() + ": no such run folder");
  }
  // Absolute, so that the replays find the kit wherever they run.
  const std::filesystem::path where = std::filesystem::absolute(dir);
  const std::filesystem::path trace = where / "trace.jsonl";
  if (!std::filesystem::is_regular_file(trace)) {
    throw std::runtime_error(trace.string() + ": missing: the run wrote no trace");
  }
  ViewedRun run{dir.lexically_normal(), trace, ReadReplayKit(where), {}, {}};
  const std::uint64_t end = ScanTraceLines(run.trace, [&run](const ScannedLine& line) {
    const EventHead head = ReadEventHead(line.text);
    if (head.kind == EventKind::Header && line.number != 1) {
      throw std::runtime_error("a header after the first line");
    }
    run.index.Add(head, line.offset, line.number);
    run.series.Add(head, line.text);
  });
  try {
    run.index.Finish(end);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(run.trace.string() + ": " + error.what());
  }
  return run;
}

std::vector<std::string> FrameLines(const ViewedRun& run, std::uint64_t frame) {
  const FrameSpan span = run.index.Span(frame);
  std::string bytes(span.end - span.begin, '\0');
  std::ifstream in(run.trace, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(span.begin));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) {
    throw std::runtime_error(run.trace.string() + ": cannot read frame " + std::to_string(frame));
  }
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t stop = bytes.find('\n', start);
    if (stop == std::string::npos) {
      stop = bytes.size();
    }
    lines.push_back(bytes.substr(start, stop - start));
    start = stop + 1;
  }
  return lines;
}

}  // namespace sim::view
