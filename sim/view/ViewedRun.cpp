#include "sim/view/ViewedRun.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "sim/trace/TraceReader.h"
#include "sim/view/IndexFile.h"

namespace sim::view {

namespace {

// The trace the run wrote, plain or compressed.
std::filesystem::path TraceIn(const std::filesystem::path& dir) {
  for (const char* name : {"trace.jsonl", "trace.jsonl.zst"}) {
    if (std::filesystem::is_regular_file(dir / name)) {
      return dir / name;
    }
  }
  throw std::runtime_error((dir / "trace.jsonl").string() + ": missing: the run wrote no trace");
}

// The replays load the kept plug-in in this simulator, which loads Linux shared
// objects only: a Windows runner's kit keeps a DLL, whose every picture would fail.
void RefuseForeignPlugin(const std::filesystem::path& plugin) {
  std::array<char, 4> magic{};
  std::ifstream(plugin, std::ios::binary).read(magic.data(), magic.size());
  const std::string_view start(magic.data(), magic.size());
  if (start ==
      "\x7f"
      "ELF") {
    return;
  }
  const bool windows = start.starts_with("MZ");
  throw std::runtime_error(plugin.string() + ": " +
                           (windows ? "a Windows DLL, kept by a run of the Windows runner"
                                    : "not a Linux shared object") +
                           ": the viewer replays runs of Linux plug-ins only");
}

// A run folder's trace keeps its index beside it, so that the next view of it
// starts without reading it; a trace named alone is the user's, in a folder
// of theirs (golden traces kept with the sources), and is read each time.
void Index(ViewedRun& run) {
  // Taken before the trace is read, so that an index is never of a trace that changed since.
  const std::optional<TraceStamp> stamp = run.kit ? StampOf(run.trace) : std::nullopt;
  TraceReader reader(run.trace);
  // A kit and a trace of two different runs would show one run's events with
  // another's pictures.
  if (run.kit && reader.Header().frames != run.kit->frames) {
    throw std::runtime_error(
        run.trace.string() + ": a run of " + std::to_string(reader.Header().frames.value_or(0)) +
        " frames, but its replay kit is of a run of " + std::to_string(run.kit->frames));
  }
  if (run.pictures == PictureSource::TraceState && reader.Header().Recording()) {
    run.pictures = PictureSource::TraceDraws;
  }
  const bool fromTrace =
      run.pictures == PictureSource::TraceState || run.pictures == PictureSource::TraceDraws;
  // The kept index holds no textures: a run drawn from its trace reads the trace whole.
  const bool keepsIndex = stamp.has_value() && !fromTrace;
  if (keepsIndex) {
    if (std::optional<TraceIndex> kept = ReadIndexFile(run.trace, *stamp)) {
      run.index = std::move(kept->frames);
      run.series = std::move(kept->series);
      run.handles = std::move(kept->handles);
      return;
    }
  }
  reader.ReadAhead(AheadChecks::Lines);
  TracePosition readerStart;
  std::uint64_t lines = 0;
  while (std::optional<TraceReadLine> line = reader.Next()) {
    readerStart = reader.StartOfLastLine().value_or(readerStart);
    lines = line->number;
    try {
      const EventHead head = ReadEventHead(line->text, line->check);
      if (head.kind == EventKind::Header && line->number != 1) {
        throw std::runtime_error("a header after the first line");
      }
      run.index.Add(head, line->number, readerStart);
      run.series.Add(head, line->text);
      run.handles.Add(head, line->text);
      if (fromTrace && head.native == "GET_TEXTURE") {
        run.textures.Learn(line->text);
      }
    } catch (const std::runtime_error& error) {
      throw std::runtime_error(run.trace.string() + ":" + std::to_string(line->number) + ": " +
                               error.what());
    }
  }
  try {
    run.index.Finish(lines);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(run.trace.string() + ": " + error.what());
  }
  if (keepsIndex) {
    // Without it the next view reads the trace again, as this one did.
    WriteIndexFile(run.trace, *stamp, run.index, run.series, run.handles);
  }
}

}  // namespace

ViewedRun OpenRun(const std::filesystem::path& place) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(place, error);
  ViewedRun run;
  run.name = place.lexically_normal();
  if (std::filesystem::is_regular_file(status)) {
    run.trace = place;
  } else if (std::filesystem::is_directory(status)) {
    // Absolute, so that the replays find the kit wherever they run.
    const std::filesystem::path where = std::filesystem::absolute(place);
    run.trace = TraceIn(where);
    if (HasReplayKit(where)) {
      run.kit = ReadReplayKit(where);
      RefuseForeignPlugin(run.kit->plugin);
      run.pictures = PictureSource::Kit;
    } else {
      run.pictures = PictureSource::TraceState;
    }
  } else {
    throw std::runtime_error(place.string() + ": no such run folder or trace file");
  }
  Index(run);
  return run;
}

std::vector<std::string> FrameLines(const ViewedRun& run, std::uint64_t frame) {
  const FrameSpan span = run.index.Span(frame);
  TraceReader reader(run.trace, span.start);
  std::vector<std::string> lines;
  while (std::optional<TraceReadLine> line = reader.Next()) {
    if (line->number >= span.endLine) {
      break;
    }
    if (line->number >= span.firstLine) {
      lines.emplace_back(line->text);
    }
  }
  return lines;
}

}  // namespace sim::view
