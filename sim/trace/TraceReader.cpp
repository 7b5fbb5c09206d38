#include "sim/trace/TraceReader.h"

#include <zstd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/trace/LineCheckCrew.h"

namespace sim {

namespace {

// A zstd frame's first four bytes, ZSTD_MAGICNUMBER as stored.
constexpr std::array<unsigned char, 4> zstdMagic = {0x28, 0xb5, 0x2f, 0xfd};

// Reads and decompresses in blocks this large, so that a line seldom spans
// two and each system call and zstd call moves a lot.
constexpr std::size_t readBlockBytes = std::size_t{1} << 20;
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
  std::ifstream file;
  std::uint64_t fileSize = 0;
  TraceHeader header;
  ZSTD_DCtx* zstd = nullptr;  // only for a compressed trace

  // What the file gives, decompressed: chunk[chunkPos, chunkSize) is unread.
  std::vector<char> chunk;
  std::size_t chunkPos = 0;
  std::size_t chunkSize = 0;
  std::uint64_t chunkOffset = 0;  // a plain trace: the file offset of chunk[0]
  bool chunkStartsZstdFrame = false;
  std::uint64_t chunkZstdFrameOffset = 0;

  // A compressed trace's bytes as read: input[inputPos, inputSize) is unread.
  std::vector<char> input;
  std::size_t inputPos = 0;
  std::size_t inputSize = 0;
  std::uint64_t inputOffset = 0;  // the file offset of input[0]
  bool atZstdFrameStart = true;
  std::uint64_t zstdFrameOffset = 0;
  bool seeking = false;  // nothing decompressed since the reader moved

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
  // Checks of the chunk's whole lines made at once, when a crew checks ahead;
  // aheadNext is the first whose line Next has not yet reached.
  std::unique_ptr<LineCheckCrew> crew;
  std::vector<std::string_view> aheadLines;
  std::vector<TraceLineCheck> aheadChecks;
  std::size_t aheadNext = 0;

  Impl(const std::filesystem::path& tracePath, bool compressed) : path(tracePath) {
    file.open(path, std::ios::binary);
    if (!file) {
      throw TraceReadError(path.string() + ": cannot read the trace: " + std::strerror(errno));
    }
    fileSize = std::filesystem::file_size(path);
    if (compressed) {
      zstd = ZSTD_createDCtx();
      input.resize(readBlockBytes);
      chunk.resize(readBlockBytes);
    } else {
      chunk.resize(readBlockBytes);
    }
  }
  ~Impl() { ZSTD_freeDCtx(zstd); }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw TraceReadError(path.string() + ":" + std::to_string(nextLine) + ": " + reason);
  }

  [[noreturn]] void FailAtByte(std::uint64_t offset, const std::string& reason) const {
    throw TraceReadError(path.string() + ": byte " + std::to_string(offset) + " " + reason);
  }

  void MoveTo(TracePosition start) {
    if (start.offset > fileSize) {
      FailAtByte(start.offset, "is past the end of the trace");
    }
    // A trace read to its end by the header's first chunk has its stream's
    // failbit set, which stops the seek below.
    file.clear();
    if (zstd == nullptr && start.offset > 0 && ByteBefore(start.offset) != '\n') {
      FailAtByte(start.offset, "is not the start of a line");
    }
    file.seekg(static_cast<std::streamoff>(start.offset));
    chunkPos = chunkSize = 0;
    chunkOffset = inputOffset = zstdFrameOffset = start.offset;
    inputPos = inputSize = 0;
    atZstdFrameStart = seeking = true;
    line.clear();
    nextLine = start.line;
    lastLineStart.reset();
    lastFrame.reset();
    lastIsFrameEvent = false;
    if (zstd != nullptr) {
      ZSTD_DCtx_reset(zstd, ZSTD_reset_session_only);
    }
  }

  char ByteBefore(std::uint64_t offset) {
    file.seekg(static_cast<std::streamoff>(offset - 1));
    char byte = 0;
    file.get(byte);
    return byte;
  }

  // Reads up to size bytes into buffer; false at the end of the file.
  std::size_t ReadFile(char* buffer, std::size_t size) {
    file.read(buffer, static_cast<std::streamsize>(size));
    if (file.bad()) {
      Fail(std::string("reading the trace failed: ") + std::strerror(errno));
    }
    return static_cast<std::size_t>(file.gcount());
  }

  // Refills the chunk; false at the end of the trace.
  bool Fill() {
    chunkPos = 0;
    if (zstd == nullptr) {
      chunkOffset += chunkSize;
      chunkSize = ReadFile(chunk.data(), chunk.size());
      return chunkSize > 0;
    }
    return Decompress();
  }

  bool Decompress() {
    chunkSize = 0;
    while (chunkSize == 0) {
      if (inputPos == inputSize && !ReadInput()) {
        return false;
      }
      chunkStartsZstdFrame = atZstdFrameStart;
      chunkZstdFrameOffset = zstdFrameOffset;
      ZSTD_inBuffer in{input.data(), inputSize, inputPos};
      ZSTD_outBuffer out{chunk.data(), chunk.size(), 0};
      std::size_t result = ZSTD_decompressStream(zstd, &out, &in);
      if (ZSTD_isError(result)) {
        DecompressionFailed(result);
      }
      seeking = false;
      inputPos = in.pos;
      chunkSize = out.pos;
      // zstd stops at each frame's end: the next output starts a frame. A call
      // that gave nothing (a frame header split across reads) leaves that as it was.
      if (result == 0) {
        atZstdFrameStart = true;
        zstdFrameOffset = inputOffset + inputPos;
      } else if (chunkSize > 0) {
        atZstdFrameStart = false;
      }
    }
    return true;
  }

  bool ReadInput() {
    inputOffset += inputSize;
    inputPos = 0;
    inputSize = ReadFile(input.data(), input.size());
    if (inputSize == 0 && !atZstdFrameStart) {
      Fail("the compressed trace ends inside a zstd frame");
    }
    return inputSize > 0;
  }

  [[noreturn]] void DecompressionFailed(std::size_t result) const {
    if (seeking) {
      FailAtByte(zstdFrameOffset, "starts no zstd frame");
    }
    Fail(std::string("the compressed trace is damaged: ") + ZSTD_getErrorName(result));
  }

  // Where a line that starts at chunk[chunkPos] starts, if a reader can start there.
  std::optional<TracePosition> StartHere() const {
    if (zstd == nullptr) {
      return TracePosition{chunkOffset + chunkPos, nextLine};
    }
    if (chunkPos == 0 && chunkStartsZstdFrame) {
      return TracePosition{chunkZstdFrameOffset, nextLine};
    }
    return std::nullopt;
  }

  std::optional<TraceReadLine> Next() {
    line.clear();
    bool begun = false;
    for (;;) {
      if (chunkPos == chunkSize && !Refill()) {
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
      const char* start = chunk.data() + chunkPos;
      const char* end = static_cast<const char*>(std::memchr(start, '\n', chunkSize - chunkPos));
      if (end == nullptr) {
        Gather(start, chunkSize - chunkPos);
        chunkPos = chunkSize;
        continue;
      }
      chunkPos = static_cast<std::size_t>(end - chunk.data()) + 1;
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

  bool Refill() {
    if (!Fill()) {
      return false;
    }
    if (crew) {
      CheckAhead();
    }
    return true;
  }

  // Every segment of the chunk that a line end closes; the first may be the
  // end of a line begun in the chunk before, whose check is not looked up.
  void CheckAhead() {
    aheadLines.clear();
    aheadNext = 0;
    const char* at = chunk.data();
    const char* end = chunk.data() + chunkSize;
    while (const char* lineEnd = static_cast<const char*>(
               std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) {
      aheadLines.emplace_back(at, static_cast<std::size_t>(lineEnd - at));
      at = lineEnd + 1;
    }
    aheadChecks.resize(aheadLines.size());
    crew->CheckAll(aheadLines, std::span(aheadChecks.data(), aheadLines.size()));
  }

  // The check made ahead of a line of the chunk, if any; lines come in order.
  const TraceLineCheck* CheckedAhead(std::string_view text) {
    while (aheadNext < aheadLines.size() && aheadLines[aheadNext].data() < text.data()) {
      ++aheadNext;
    }
    if (aheadNext == aheadLines.size() || aheadLines[aheadNext].data() != text.data() ||
        aheadLines[aheadNext].size() != text.size()) {
      return nullptr;
    }
    return &aheadChecks[aheadNext++];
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
    while (zstd != nullptr && !atZstdFrameStart && Decompress()) {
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
  return impl_->zstd != nullptr;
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

void TraceReader::CheckLinesAhead() {
  impl_->crew = std::make_unique<LineCheckCrew>(checkAheadHelpers);
  if (impl_->chunkSize > 0) {
    impl_->CheckAhead();
  }
}

std::optional<TracePosition> TraceReader::StartOfLastLine() const {
  return impl_->lastLineStart;
}

}  // namespace sim
