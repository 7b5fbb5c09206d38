// Traces made to hurt their reader: lines nested tens of thousands deep, lines
// of hundreds of megabytes, plain or squeezed into a small zstd file, and bytes
// after a line's JSON. Each is refused with its file and line, and reading it
// keeps the process's peak resident memory within a small bound, reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zstd.h>

#include <fstream>
#include <string>

#include "sim/diff/TraceDiff.h"
#include "sim/trace/TraceHeader.h"
#include "sim/trace/TraceLineCheck.h"
#include "sim/trace/TraceReader.h"
#include "tests/support/TestFolder.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// Sets the peak back to what the process holds now (Linux's clear_refs "5").
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

const std::string header = sim::TraceHeaderLine(sim::CurrentTraceHeader(1, 20.0, std::nullopt));
const std::string frameLine = R"({"frame":0,"event":"frame"})";

// Writes the header, then line 2 as `head`, `fill` repeated `times` and
// `tail`, then the frame's own line, plain or zstd-compressed, a megabyte at a time.
void WriteTrace(const fs::path& path, bool compressed, const std::string& head,
                const std::string& fill, std::size_t times, const std::string& tail) {
  std::ofstream out(path, std::ios::binary);
  ZSTD_CCtx* zstd = compressed ? ZSTD_createCCtx() : nullptr;
  std::string buffer(ZSTD_CStreamOutSize(), '\0');
  auto put = [&](const std::string& bytes, ZSTD_EndDirective end) {
    if (zstd == nullptr) {
      out << bytes;
      return;
    }
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    std::size_t left = 0;
    do {
      ZSTD_outBuffer piece{buffer.data(), buffer.size(), 0};
      left = ZSTD_compressStream2(zstd, &piece, &in, end);
      ASSERT_FALSE(ZSTD_isError(left));
      out.write(buffer.data(), static_cast<std::streamsize>(piece.pos));
    } while (in.pos < in.size || (end == ZSTD_e_end && left != 0));
  };
  put(header + "\n" + head, ZSTD_e_continue);
  for (std::size_t i = 0; i < times; ++i) {
    put(fill, ZSTD_e_continue);
  }
  put(tail + "\n" + frameLine + "\n", ZSTD_e_end);
  ZSTD_freeCCtx(zstd);
}

struct Hostile {
  const char* name;
  bool compressed;
  std::string head, fill;
  std::size_t times;
  std::string tail;
  std::string refusal;  // after "PATH:2: "
};

TEST(HostileTraces, AreRefusedByLineInBoundedMemory) {
  const std::string event = R"({"frame":0,"event":"native","args":)";
  const std::string tooLong = "not a trace event: longer than the 1048576 bytes";
  const Hostile cases[] = {
      {"nested 30,000 deep", false, event, "[", 30'000, std::string(30'000, ']') + "}",
       "not a trace event: nested deeper than the 16 levels a trace line may have (column 51)"},
      {"nested 100,000 deep, compressed", true, event, "{\"a\":", 100'000,
       std::string(100'000, '}') + "}", "not a trace event: nested deeper than the 16 levels"},
      {"a line of 64 MiB", false, event + "\"", std::string(1 << 20, 'x'), 64, "\"}", tooLong},
      {"a line of 1 GiB in a small zstd file", true, event + "\"", std::string(1 << 20, 'x'), 1024,
       "\"}", tooLong},
      {"NUL bytes after the line's JSON", false, frameLine, std::string(1, '\0'), 1000, "",
       "not a trace event: a byte after the line's JSON object (column 28)"},
  };
  halvenor_test::TestFolder folder("halvenor-hostile");
  fs::create_directories(folder.path());
  const fs::path good = folder.path() / "good.jsonl";
  WriteTrace(good, false, frameLine, "", 0, "");
  for (const Hostile& c : cases) {
    const fs::path path = folder.path() / (c.compressed ? "hostile.jsonl.zst" : "hostile.jsonl");
    WriteTrace(path, c.compressed, c.head, c.fill, c.times, c.tail);
    ResetPeak();
    const long before = StatusKiB("VmHWM");
    std::string error = "no error";
    try {
      sim::DiffTraces(good, path, {});
    } catch (const sim::TraceReadError& refusal) {
      error = refusal.what();
    }
    const long peak = StatusKiB("VmHWM") - before;
    std::printf("%s: %s; peak resident memory +%ld KiB\n", c.name,
                std::to_string(fs::file_size(path)).append(" bytes on disk").c_str(), peak);
    RecordProperty(c.name, std::to_string(peak) + " KiB");
    EXPECT_THAT(error, HasSubstr(path.string() + ":2: " + c.refusal)) << c.name;
    // The bound on a line, the reader's buffers and zstd's window, with room to spare.
    EXPECT_LT(peak, 16 * 1024) << c.name;
    fs::remove(path);
  }
}

// At the bound a line is read; one byte past it, refused.
TEST(HostileTraces, ALineAtTheBoundIsReadAndOneBytePastItIsNot) {
  halvenor_test::TestFolder folder("halvenor-hostile");
  fs::create_directories(folder.path());
  const std::string head = R"({"frame":0,"event":"native","name":")";
  const std::size_t fill = sim::maxTraceLineBytes - head.size() - 2;
  for (bool compressed : {false, true}) {
    const fs::path path = folder.path() / (compressed ? "bound.jsonl.zst" : "bound.jsonl");
    WriteTrace(path, compressed, head, std::string(fill, 'x'), 1, "\"}");
    sim::TraceReader atBound(path);
    atBound.Next();
    EXPECT_EQ(atBound.Next()->text.size(), sim::maxTraceLineBytes);
    WriteTrace(path, compressed, head, std::string(fill + 1, 'x'), 1, "\"}");
    sim::TraceReader pastIt(path);
    pastIt.Next();
    EXPECT_THROW(pastIt.Next(), sim::TraceReadError) << compressed;
  }
}

}  // namespace
