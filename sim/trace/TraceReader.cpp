#include "sim/trace/TraceReader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/trace/LineCheckCrew.h"
#include "sim/trace/TraceChunks.h"
#include "sim/trace/TraceChunksAhead.h"

namespace sim {

namespace {

// A zstd frame's first four bytes, ZSTD_MAGICNUMBER as stored.
constexpr std::array<unsigned char, 4> zstdMagic = {0x28, 0xb5, 0x2f, 0xfd};

// Threads that check lines ahead beside the reader's own.
constexpr unsigned checkAheadHelpers = 3;

bool StartsWithZstdMagic(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 4> first{};
  file.read(first.data(), first.size());
  return file.gcount() == 4 && std::memcmp(first.data(), zstdMagic.data(), 4) == 0;
}

}  // namespace

struct TraceReader::Impl {
  std::filesystem::path path;
  bool compressed = false;
  TraceHeader header;

  // Declared before the chunks made ahead, which use it.
  std::unique_ptr<LineCheckCrew> crew;
  // Where chunks come from: the source itself, or a thread making them ahead from it.
  // Declared before it, so that the thread ends before the source does.
  std::unique_ptr<TraceChunkSource> source;
  std::unique_ptr<TraceChunksAhead> ahead;
  // chunk.bytes[chunkPos, chunk.size) is unread; chunk.lines[aheadNext...]
  // are those whose line Next has not yet reached.
  TraceChunk chunk;
  std::size_t chunkPos = 0;
  std::size_t aheadNext = 0;
  std::size_t frameStartNext = 0;  // of chunk.zstdFrameStarts, likewise

  std::string line;  // a line that spans chunks
  std::uint64_t nextLine = 1;
  std::optional<TracePosition> lastLineStart;
  // Of the line Next last gave: whether a whole trace may end with it.
  std::optional<std::uint64_t> lastFrame;
  bool lastIsFrameEvent = false;
  bool mayBeCut = false;
  bool callerChecks = false;
  // The line the caller expects next, as given to the latest Next call.
  const TraceReadLine* expected = nullptr;

  Impl(const std::filesystem::path& tracePath, bool isCompressed)
      : path(tracePath),
        compressed(isCompressed),
        source(std::make_unique<TraceChunkSource>(path, compressed)) {
    source->Start(0, false);
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw TraceReadError(path.string() + ":" + std::to_string(nextLine) + ": " + reason);
  }

  void MoveTo(TracePosition start) {
    const bool readingAhead = ahead != nullptr;
    ahead.reset();
    source->Start(start.offset, true);
    chunk.size = chunkPos = aheadNext = frameStartNext = 0;
    line.clear();
    nextLine = start.line;
    lastLineStart.reset();
    lastFrame.reset();
    lastIsFrameEvent = false;
    if (readingAhead) {
      ReadAhead();
    }
  }

  void ReadAhead() {
    source->FillWholeChunks();
    ahead = std::make_unique<TraceChunksAhead>(*source, crew.get());
  }

  // Refills the chunk; false at the end of the trace.
  bool Fill() {
    if (ahead) {
      ahead->Next(chunk);
    } else {
      source->Next(chunk);
    }
    chunkPos = aheadNext = frameStartNext = 0;
    if (!chunk.failure.empty()) {
      if (chunk.failureIsWhole) {
        throw TraceReadError(chunk.failure);
      }
      Fail(chunk.failure);
    }
    return chunk.size > 0;
  }

  // Where a line that starts at chunk.bytes[chunkPos] starts, if a reader can
  // start there; lines come in order.
  std::optional<TracePosition> StartHere() {
    if (!compressed) {
      return TracePosition{chunk.offset + chunkPos, nextLine};
    }
    const std::vector<TraceChunk::ZstdFrameStart>& starts = chunk.zstdFrameStarts;
    while (frameStartNext < starts.size() && starts[frameStartNext].at < chunkPos) {
      ++frameStartNext;
    }
    if (frameStartNext < starts.size() && starts[frameStartNext].at == chunkPos) {
      return TracePosition{starts[frameStartNext].offset, nextLine};
    }
    return std::nullopt;
  }

  std::optional<TraceReadLine> Next() {
    line.clear();
    bool begun = false;
    for (;;) {
      if (chunkPos == chunk.size && !Fill()) {
        if (begun) {
          return mayBeCut ? Cut() : Give(line);
        }
        if (!mayBeCut) {
          CheckWhole();
        }
        return std::nullopt;
      }
      if (!begun) {
        lastLineStart = StartHere();
        begun = true;
      }
      const char* start = chunk.bytes.data() + chunkPos;
      const char* end = static_cast<const char*>(std::memchr(start, '\n', chunk.size - chunkPos));
      if (end == nullptr) {
        Gather(start, chunk.size - chunkPos);
        chunkPos = chunk.size;
        continue;
      }
      chunkPos = static_cast<std::size_t>(end - chunk.bytes.data()) + 1;
      if (line.empty()) {
        const std::string_view whole(start, static_cast<std::size_t>(end - start));
        return Give(whole, CheckedAhead(whole));
      }
      Gather(start, static_cast<std::size_t>(end - start));
      return Give(line);
    }
  }

  // Refused before it is all read, so that no line costs more memory than the bound.
  void Gather(const char* bytes, std::size_t size) {
    if (line.size() + size > maxTraceLineBytes) {
      Fail("not a trace event: longer than the " + std::to_string(maxTraceLineBytes) +
           " bytes a trace line may have");
    }
    line.append(bytes, size);
  }

  // A last line without its line end, as it is: every writer ends each line.
  TraceReadLine Cut() {
    TraceReadLine cut;
    cut.text = line;
    cut.number = nextLine++;
    cut.ended = false;
    return cut;
  }

  // The check made ahead of a line of the chunk, if any; lines come in order.
  const TraceLineCheck* CheckedAhead(std::string_view text) {
    const std::vector<std::string_view>& lines = chunk.lines;
    while (aheadNext < lines.size() && lines[aheadNext].data() < text.data()) {
      ++aheadNext;
    }
    if (aheadNext == lines.size() || lines[aheadNext].data() != text.data() ||
        lines[aheadNext].size() != text.size()) {
      return nullptr;
    }
    return &chunk.checks[aheadNext++];
  }

  TraceReadLine Give(std::string_view text, const TraceLineCheck* checked = nullptr) {
    TraceReadLine read;
    read.text = text;
    read.number = nextLine;
    if (callerChecks) {
      ++nextLine;
      return read;
    }
    if (expected != nullptr && text == expected->text) {
      read.check = MovedTo(expected->check, expected->text, text);
      read.asExpected = true;
    } else {
      read.check = checked != nullptr ? *checked : CheckTraceLine(text);
    }
    if (!read.check.problem.empty()) {
      CheckRestOfZstdFrame();
      Fail((nextLine == 1 ? "no trace header: " : "not a trace event: ") +
           std::string(read.check.problem) + " (column " + std::to_string(read.check.column) + ")");
    }
    Note(read.check, text);
    ++nextLine;
    return read;
  }

  // A check of one text, its views moved into an equal text.
  static TraceLineCheck MovedTo(TraceLineCheck check, std::string_view from, std::string_view to) {
    for (std::optional<std::string_view>* view : {&check.kind, &check.name}) {
      if (view->has_value()) {
        *view = to.substr(static_cast<std::size_t>((*view)->data() - from.data()), (*view)->size());
      }
    }
    return check;
  }

  // Damage to a compressed trace shows as a broken line before zstd's checksum
  // at the end of its frame says what it is.
  void CheckRestOfZstdFrame() {
    while (compressed && !chunk.endsZstdFrame && Fill()) {
    }
  }

  void Note(const TraceLineCheck& check, std::string_view text) {
    if (!check.escaped) {
      lastFrame = check.frame;
      lastIsFrameEvent = check.kind == "frame";
      return;
    }
    // A member's name or kind spelt with escapes: the library decodes them.
    const nlohmann::json event = nlohmann::json::parse(text);
    const auto frame = event.find("frame");
    const auto kind = event.find("event");
    lastFrame = frame != event.end() && frame->is_number_unsigned()
                    ? std::optional(frame->get<std::uint64_t>())
                    : std::nullopt;
    lastIsFrameEvent = kind != event.end() && *kind == "frame";
  }

  // A run's trace ends with the frame line of its header's last frame; one cut
  // at a line's or a zstd frame's end would otherwise pass for a shorter run.
  // Lines that are no events are the readers' of events to refuse.
  void CheckWhole() const {
    const std::optional<std::uint64_t> last = LastFrameOfHeader();
    if (!last) {
      return;
    }
    const std::string where = path.string() + ":" + std::to_string(nextLine - 1) + ": ";
    if (!lastFrame && nextLine == 2) {
      throw TraceReadError(where + "the trace is cut: it ends after its header");
    }
    if (lastFrame && *lastFrame < *last) {
      throw TraceReadError(where + "the trace is cut: it ends in frame " +
                           std::to_string(*lastFrame) + ", its header's last frame is " +
                           std::to_string(*last));
    }
    if (lastFrame == last && !lastIsFrameEvent) {
      throw TraceReadError(where + "the trace is cut: it ends inside its last frame, " +
                           std::to_string(*last));
    }
  }

  std::optional<std::uint64_t> LastFrameOfHeader() const {
    if (header.window) {
      return header.window->to;
    }
    // A recording made in the game cannot know how many frames it holds.
    if (!header.frames || *header.frames == 0) {
      return std::nullopt;
    }
    return *header.frames - 1;
  }

  void ReadHeader() {
    std::optional<TraceReadLine> first = Next();
    if (!first) {
      Fail("empty: a trace starts with its header line");
    }
    try {
      header = ParseTraceHeader(first->text);
    } catch (const TraceHeaderError& error) {
      throw TraceReadError(path.string() + ":1: " + error.what());
    }
  }
};

TraceReader::TraceReader(const std::filesystem::path& path, TracePosition start)
    : impl_(std::make_unique<Impl>(path, StartsWithZstdMagic(path))) {
  impl_->ReadHeader();
  impl_->MoveTo(start);
}

TraceReader::~TraceReader() = default;

const TraceHeader& TraceReader::Header() const {
  return impl_->header;
}

bool TraceReader::Compressed() const {
  return impl_->compressed;
}

std::optional<TraceReadLine> TraceReader::Next(const TraceReadLine* expected) {
  impl_->expected = expected;
  return impl_->Next();
}

void TraceReader::MayBeCut() {
  impl_->mayBeCut = true;
}

void TraceReader::LeaveLineChecksToCaller() {
  impl_->callerChecks = true;
}

void TraceReader::ReadAhead(AheadChecks checks) {
  if (checks == AheadChecks::Lines) {
    impl_->crew = std::make_unique<LineCheckCrew>(checkAheadHelpers);
  }
  impl_->ReadAhead();
}

std::optional<TracePosition> TraceReader::StartOfLastLine() const {
  return impl_->lastLineStart;
}

}  // namespace sim
