// Reading traces back: plain and compressed alike, line by line with their
// numbers, from the start or from a position a reader reported, and one
// message naming the file and line for every way a trace can be unreadable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zstd.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/trace/TraceFile.h"
#include "sim/trace/TraceHeader.h"
#include "sim/trace/TraceReader.h"
#include "sim/trace/ZstdFrames.h"
#include "tests/support/SparseTrace.h"
#include "tests/support/TestFolder.h"

namespace {

using ::testing::HasSubstr;

// The reader tests write a trace file, read it through sim::TraceReader and compare what comes
// back with the lines written or the error thrown. The parameterised ones share a fixture that
// builds a synthetic trace in memory, writes it out before the test body runs and keeps its lines
// as the expected answer. ReadAll collects lines, numbers and start positions, while ErrorOf turns
// a thrown TraceReadError into its message. With 5000 frames of nine lines after one header, the
// synthetic trace has 45001 lines and its last frame is 4999.
constexpr std::uint64_t tracedFrames = 5000;

// A header and, for each frame, a few event lines and the frame's own line:
// several zstd frames' worth of input. The texts are scrambled so that zstd
// cannot squeeze them much: a zstd frame's first block then often spans two of
// the reader's reads, as in a real trace.
std::vector<std::string> SyntheticTrace() {
  std::vector<std::string> lines{
      sim::TraceHeaderLine(sim::CurrentTraceHeader(tracedFrames, 20.0, std::nullopt))};
  // The seed is fixed, so each call gives the same lines, and a failing line or byte can be found
  // again on the next run.
  std::uint32_t scrambled = 12345;
  for (std::uint64_t frame = 0; frame < tracedFrames; ++frame) {
    for (int call = 0; call < 8; ++call) {
      std::string text;
      for (int digit = 0; digit < 200; ++digit) {
        scrambled = scrambled * 1664525u + 1013904223u;
        // The top four bits pick one of the 16 digits. The low bits of a generator that counts
        // modulo 2^32 repeat in short cycles, which zstd would find and squeeze.
        text += "0123456789abcdef"[scrambled >> 28];
      }
      lines.push_back(R"({"frame":)" + std::to_string(frame) +
                      R"(,"event":"native","name":"LOAD_TXD","args":[")" + text +
                      R"("],"result":0})");
    }
    lines.push_back(R"({"frame":)" + std::to_string(frame) + R"(,"event":"frame"})");
  }
  return lines;
}

// Binary mode keeps the bytes as they are on disk, so an index into the string is also an offset
// in the file.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The stream is a temporary that is flushed and closed at the end of the
// statement, so a reader opened on the next line sees all the bytes.
void Spit(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Where each zstd frame of a compressed file starts, as libzstd walks them.
std::vector<std::uint64_t> ZstdFrameOffsets(const std::string& bytes) {
  std::vector<std::uint64_t> offsets;
  for (std::size_t at = 0; at < bytes.size();) {
    // The offset is noted before the frame is measured, so one that turns out to start no zstd
    // frame is still in the result, next to the failure it reports.
    offsets.push_back(at);
    std::size_t size = ZSTD_findFrameCompressedSize(bytes.data() + at, bytes.size() - at);
    // libzstd returns errors as very large sizes. Adding one to the offset would send the walk to
    // a meaningless place, so it stops here.
    if (ZSTD_isError(size)) {
      ADD_FAILURE() << "no zstd frame at byte " << at;
      break;
    }
    at += size;
  }
  return offsets;
}

// What a reader gave, in order. lines and numbers run in step, one entry for each line; starts is
// shorter when not every line is a place to start from, as in a compressed trace.
struct ReadBack {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> numbers;
  std::vector<sim::TracePosition> starts;
};

// Reads to the end and copies each text into a string of its own, so the result does not depend on
// the reader's buffers. A TraceReadError passes through to the caller.
ReadBack ReadAll(sim::TraceReader& reader) {
  ReadBack read;
  while (auto line = reader.Next()) {
    read.lines.emplace_back(line->text);
    read.numbers.push_back(line->number);
    // A plain trace reports a start for each line, a compressed one for the first line of each
    // zstd frame. StartOfLastLine speaks of the line just given, so it is asked before the next
    // call of Next.
    if (auto start = reader.StartOfLastLine()) {
      EXPECT_EQ(start->line, line->number);
      read.starts.push_back(*start);
    }
  }
  return read;
}

// Read as the case's reader reads: as asked, or ahead on threads of its own.
std::unique_ptr<sim::TraceReader> Open(const std::filesystem::path& path,
                                       sim::TracePosition start = {},
                                       std::optional<sim::AheadChecks> ahead = {}) {
  auto reader = std::make_unique<sim::TraceReader>(path, start);
  // No value and AheadChecks::None differ: the first leaves the reader reading as asked, the
  // second still reads ahead, without checking lines there.
  if (ahead) {
    reader->ReadAhead(*ahead);
  }
  return reader;
}

// Reads the trace to its end and gives the message of the first TraceReadError, or "no error".
// Opening is inside the try as well, because a bad header, start or path may be refused before the
// first line is asked for. Any other exception goes on and fails the test.
std::string ErrorOf(const std::filesystem::path& path, sim::TracePosition start = {},
                    std::optional<sim::AheadChecks> ahead = {}) {
  try {
    std::unique_ptr<sim::TraceReader> reader = Open(path, start, ahead);
    while (reader->Next()) {
    }
  } catch (const sim::TraceReadError& error) {
    return error.what();
  }
  return "no error";
}

struct ReaderCase {
  bool compressed;
  std::optional<sim::AheadChecks> ahead;  // none: read as asked
  // Becomes the end of the test's name, so it must differ from case to case and hold only letters,
  // digits and underscores.
  const char* name;
};

// googletest makes a new fixture for each test and case, so a test may overwrite the file at path
// with cut bytes: the next one starts from a full trace again. The written lines stay as they
// were, as the measure of what should be read.
class TraceReaderTest : public ::testing::TestWithParam<ReaderCase> {
 protected:
  halvenor_test::TestFolder folder{"halvenor-reader"};
  std::filesystem::path path;
  std::vector<std::string> written = SyntheticTrace();

  bool Compressed() const { return GetParam().compressed; }
  std::unique_ptr<sim::TraceReader> Open(const std::filesystem::path& at,
                                         sim::TracePosition start = {}) const {
    // The leading :: is needed, since inside the class the plain name finds this member and hides
    // the free function with its third parameter. ErrorOf below does the same.
    return ::Open(at, start, GetParam().ahead);
  }
  std::string ErrorOf(const std::filesystem::path& at, sim::TracePosition start = {}) const {
    return ::ErrorOf(at, start, GetParam().ahead);
  }

  void SetUp() override {
    std::filesystem::create_directories(folder.path());
    path = folder.path() / (Compressed() ? "trace.jsonl.zst" : "trace.jsonl");
    sim::TraceFile trace(path, Compressed());
    for (const std::string& line : written) {
      trace.WriteLine(line);
      // Only a frame's own line ends this way; native lines end in their result and the header in
      // neither. Telling the file that a trace frame ended lets a zstd frame end there too, which
      // StartsAtEveryPositionItReported relies on.
      if (line.ends_with(R"("event":"frame"})")) {
        trace.EndOfTraceFrame();
      }
    }
    trace.Commit();
  }
};

// Two file forms, each read in three ways: as asked, ahead without checks and ahead with lines
// checked. The empty braces mean no ahead value at all, not AheadChecks::None.
INSTANTIATE_TEST_SUITE_P(
    PlainAndCompressed, TraceReaderTest,
    ::testing::Values(ReaderCase{false, {}, "Plain"}, ReaderCase{true, {}, "Zstd"},
                      ReaderCase{false, sim::AheadChecks::None, "PlainAhead"},
                      ReaderCase{true, sim::AheadChecks::None, "ZstdAhead"},
                      ReaderCase{false, sim::AheadChecks::Lines, "PlainAheadChecked"},
                      ReaderCase{true, sim::AheadChecks::Lines, "ZstdAheadChecked"}),
    [](const auto& instance) { return instance.param.name; });

TEST_P(TraceReaderTest, GivesEveryLineWithItsNumber) {
  std::unique_ptr<sim::TraceReader> reader = Open(path);
  EXPECT_EQ(reader->Compressed(), Compressed());
  EXPECT_EQ(reader->Header().frames, tracedFrames);
  ReadBack read = ReadAll(*reader);
  ASSERT_EQ(read.lines.size(), written.size());
  EXPECT_EQ(read.lines, written);
  for (std::size_t i = 0; i < read.numbers.size(); ++i) {
    ASSERT_EQ(read.numbers[i], i + 1);
  }
}

// Two traces read in step, as diff reads them: a line equal to the other
// trace's takes that line's check, its views into its own text; any other
// line is checked, and one that fails is refused with its own line number.
TEST_P(TraceReaderTest, TakesTheCheckOfAnExpectedLineAndChecksAnyOther) {
  const std::size_t broken = written.size() / 2;
  std::vector<std::string> other = written;
  // The comma before the closing bracket is what makes this line invalid JSON.
  other[broken] = R"({"frame":7,"event":"native","name":"LOAD_TXD","args":[1,]})";
  const std::filesystem::path otherPath = folder.path() / ("other-" + path.filename().string());
  {
    sim::TraceFile trace(otherPath, Compressed());
    for (const std::string& line : other) {
      // Trace frame ends are not marked here, so the two compressed files may break into zstd
      // frames at different lines. The comparison goes by line and must not depend on that.
      trace.WriteLine(line);
    }
    trace.Commit();
  }
  std::unique_ptr<sim::TraceReader> a = Open(path);
  std::unique_ptr<sim::TraceReader> b = Open(otherPath);
  std::size_t taken = 0;
  try {
    // The loop has no end of its own: it is left by the error at the broken line or by a failed
    // assertion. If either trace simply ran out, has_value would fail.
    for (;;) {
      const std::optional<sim::TraceReadLine> lineA = a->Next();
      ASSERT_TRUE(lineA.has_value());
      const sim::TraceReadLine expected = *lineA;
      const std::optional<sim::TraceReadLine> lineB = b->Next(&expected);
      ASSERT_TRUE(lineB.has_value());
      ASSERT_TRUE(lineB->asExpected) << lineB->number;
      ASSERT_EQ(lineB->check.kind, expected.check.kind);
      ASSERT_EQ(lineB->check.frame, expected.check.frame);
      const char* kind = lineB->check.kind->data();
      // Equal contents would also pass if the view pointed into a's line. The address shows that
      // it lies in b's own text and so does not hang on what a reads next.
      ASSERT_TRUE(kind >= lineB->text.data() && kind < lineB->text.data() + lineB->text.size());
      ++taken;
    }
  } catch (const sim::TraceReadError& error) {
    EXPECT_EQ(taken, broken);
    EXPECT_THAT(error.what(), HasSubstr(otherPath.string() + ":" + std::to_string(broken + 1) +
                                        ": not a trace event: not JSON"));
  }
}

TEST_P(TraceReaderTest, StartsAtEveryPositionItReported) {
  std::unique_ptr<sim::TraceReader> whole = Open(path);
  ReadBack all = ReadAll(*whole);
  ASSERT_FALSE(all.starts.empty());
  EXPECT_EQ(all.starts.front().offset, 0u);
  if (Compressed()) {
    // Every zstd frame of the file, and each opens at a trace frame's first line.
    std::vector<std::uint64_t> offsets;
    for (sim::TracePosition start : all.starts) {
      offsets.push_back(start.offset);
    }
    EXPECT_EQ(offsets, ZstdFrameOffsets(Slurp(path)));
    // Three or more starts make the middle one below differ from the first and the last.
    EXPECT_GE(offsets.size(), 3u);
    // The first zstd frame is left out because it opens with the header, which has no line before
    // it to look at.
    for (const sim::TracePosition& start : std::span(all.starts).subspan(1)) {
      // start.line counts from 1, so line - 1 is the index of the line at the start and line - 2
      // that of the line before it.
      EXPECT_THAT(written[start.line - 1], HasSubstr(R"("name")")) << start.line;
      EXPECT_THAT(written[start.line - 2], HasSubstr(R"("event":"frame")")) << start.line;
    }
  }
  for (std::size_t i : {std::size_t{1}, all.starts.size() / 2, all.starts.size() - 1}) {
    // The bound keeps index 1 inside the list should a trace report a single start.
    sim::TracePosition start = all.starts[std::min(i, all.starts.size() - 1)];
    std::unique_ptr<sim::TraceReader> part = Open(path, start);
    // The header is known even when reading begins far past it.
    EXPECT_EQ(part->Header().frames, tracedFrames);
    ReadBack rest = ReadAll(*part);
    ASSERT_EQ(rest.lines.size(), written.size() - (start.line - 1)) << start.offset;
    EXPECT_EQ(rest.lines.front(), written[start.line - 1]);
    EXPECT_EQ(rest.numbers.front(), start.line);
    EXPECT_EQ(rest.lines.back(), written.back());
  }
}

TEST_P(TraceReaderTest, RefusesAStartThatIsNoLineOrFrameStart) {
  // Byte 17 lies inside the header line of the plain file and inside the first zstd frame of the
  // compressed one.
  std::string what = ErrorOf(path, {17, 2});
  EXPECT_THAT(what, HasSubstr(path.string() + ": byte 17 "));
  EXPECT_THAT(what,
              HasSubstr(Compressed() ? "starts no zstd frame" : "is not the start of a line"));
  std::uint64_t size = std::filesystem::file_size(path);
  EXPECT_THAT(ErrorOf(path, {size + 1, 2}), HasSubstr("is past the end of the trace"));
}

// Cut where a line or a zstd frame ends, a trace reads on as if whole up to
// the cut: its header's frame count shows the cut.
TEST_P(TraceReaderTest, ATraceCutWhereALineOrAZstdFrameEndsIsRefusedAsCut) {
  const std::string bytes = Slurp(path);
  const std::string expected =
      ": the trace is cut: it ends in frame 99, its header's last frame is 4999";
  if (Compressed()) {
    // Keeps the first two zstd frames whole. Where the third begins depends on how well the text
    // compressed, so the message below is matched by pattern and not by exact line and frame.
    Spit(path, bytes.substr(0, ZstdFrameOffsets(bytes).at(2)));
    EXPECT_THAT(ErrorOf(path),
                ::testing::MatchesRegex(path.string() +
                                        ":[0-9]+: the trace is cut: it ends in frame [0-9]+, "
                                        "its header's last frame is 4999"));
  } else {
    // Frame 99 ends on line 901, the header and nine lines a frame before it.
    std::size_t end = 0;
    for (std::size_t line = 0; line < 901; ++line) {
      // Each step moves to just past the next newline, so after 901 steps end is the length of the
      // first 901 lines.
      end = bytes.find('\n', end) + 1;
    }
    Spit(path, bytes.substr(0, end));
    EXPECT_EQ(ErrorOf(path), path.string() + ":901" + expected);
    Spit(path, bytes.substr(0, end - written[900].size() - 1));
    EXPECT_EQ(ErrorOf(path), path.string() + ":900" + expected);
  }
  // In the compressed cases this puts plain text under a name ending in .zst, so the expected
  // message also needs the reader to go by the file's content and not its name.
  Spit(path, written.front() + "\n");
  EXPECT_EQ(ErrorOf(path), path.string() + ":1: the trace is cut: it ends after its header");
}

// Wherever a trace is cut, at random or where a zstd frame ends, reading it
// says so: no cut passes for a whole trace of fewer frames.
TEST_P(TraceReaderTest, NoCutOfATraceReadsAsWhole) {
  const std::string bytes = Slurp(path);
  std::vector<std::uint64_t> cuts =
      Compressed() ? ZstdFrameOffsets(bytes) : std::vector<std::uint64_t>{};
  std::uint32_t scrambled = 2024;
  for (int i = 0; i < 60; ++i) {
    scrambled = scrambled * 1664525u + 1013904223u;
    // The cut falls from just after the header line to one byte short of the end: with a header of
    // H characters and N bytes it lies between H + 1 and N - 1. A plain trace thus keeps its
    // header, and no cut leaves the file whole.
    cuts.push_back(written.front().size() + 1 +
                   scrambled % (bytes.size() - written.front().size() - 1));
  }
  for (std::uint64_t cut : cuts) {
    // The first zstd frame starts at byte 0, and cutting there would leave an empty file, which
    // ReadsOnlyTracesOfAFormatItKnows covers.
    if (cut > 0) {
      Spit(path, bytes.substr(0, cut));
      EXPECT_THAT(ErrorOf(path), HasSubstr(path.string() + ":")) << "cut at byte " << cut;
    }
  }
}

// A plain trace whose lines past 4 GiB follow a hole: the file is sparse, so
// it costs no disk, and a reader started there never reads the hole.
TEST(TraceReaderPastFourGiB, StartsAndReadsThere) {
  halvenor_test::TestFolder folder("halvenor-reader");
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path path = folder.path() / "trace.jsonl";
  // 4294979641, more than 32 bits hold. An offset cut to 32 bits would become 12345, which lies in
  // the hole.
  const std::uint64_t far = (std::uint64_t{1} << 32) + 12345;
  const std::vector<std::string> tail{R"({"frame":7,"event":"native","name":"WAIT","args":[0]})",
                                      R"({"frame":7,"event":"frame"})"};
  {
    std::ofstream out(path, std::ios::binary);
    out << sim::TraceHeaderLine(sim::CurrentTraceHeader(8, 20.0, std::nullopt)) << '\n';
    out.seekp(static_cast<std::streamoff>(far - 1));
    out << '\n';
    for (const std::string& line : tail) {
      out << line << '\n';
    }
    ASSERT_TRUE(out.flush()) << "cannot write past 4 GiB in " << path;
  }
  sim::TraceReader reader(path, {far, 3});
  EXPECT_EQ(reader.Header().frames, 8u);
  ReadBack read = ReadAll(reader);
  EXPECT_EQ(read.lines, tail);
  EXPECT_EQ(read.numbers, (std::vector<std::uint64_t>{3, 4}));
  ASSERT_EQ(read.starts.size(), 2u);
  EXPECT_EQ(read.starts[0].offset, far);
  // One line further on: the text of the first tail line and its newline.
  EXPECT_EQ(read.starts[1].offset, far + tail[0].size() + 1);
  EXPECT_THAT(ErrorOf(path, {far + 1, 3}), HasSubstr(": byte " + std::to_string(far + 1) + " "));
}

// A compressed trace past 4 GiB (sparse, at no cost of disk): read through to
// its end, and from its zstd frame there, which starts where the reader said.
TEST(TraceReaderPastFourGiB, ReadsACompressedTraceThroughAndStartsThere) {
  halvenor_test::TestFolder folder("halvenor-reader");
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path path = folder.path() / "trace.jsonl.zst";
  const std::vector<std::string> head{
      sim::TraceHeaderLine(sim::CurrentTraceHeader(8, 20.0, std::nullopt)),
      R"({"frame":0,"event":"frame"})"};
  const std::vector<std::string> tail{R"({"frame":7,"event":"native","name":"WAIT","args":[0]})",
                                      R"({"frame":7,"event":"frame"})"};
  const std::uint64_t far =
      halvenor_test::WriteTraceAroundAHole(path, head, halvenor_test::holePastFourGiB, tail);
  // The test would prove nothing if the tail began below 4 GiB, so this is settled first.
  ASSERT_GT(far, std::uint64_t{1} << 32);
  sim::TraceReader whole(path);
  ReadBack read = ReadAll(whole);
  std::vector<std::string> lines = head;
  lines.insert(lines.end(), tail.begin(), tail.end());
  EXPECT_EQ(read.lines, lines);
  // Unlike the hole in the plain trace, this one adds no line: the tail goes on at 3 straight
  // after the two head lines.
  EXPECT_EQ(read.numbers, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  ASSERT_EQ(read.starts.size(), 2u) << "one start in each zstd frame";
  EXPECT_EQ(read.starts[1].offset, far);
  EXPECT_EQ(read.starts[1].line, 3u);
  sim::TraceReader there(path, read.starts[1]);
  EXPECT_EQ(ReadAll(there).lines, tail);
}

TEST(TraceReaderErrors, ATruncatedOrDamagedCompressedTraceNamesTheLine) {
  halvenor_test::TestFolder folder{"halvenor-reader"};
  std::filesystem::create_directories(folder.path());
  std::filesystem::path path = folder.path() / "trace.jsonl.zst";
  {
    sim::TraceFile trace(path, true);
    for (const std::string& line : SyntheticTrace()) {
      trace.WriteLine(line);
    }
    trace.Commit();
  }
  const std::string bytes = Slurp(path);
  std::string damaged = bytes;
  for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) {
    // XOR with a mask that is not zero changes each of the 64 bytes for certain, where writing a
    // fixed value could happen to match one.
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
  }
  // Read as asked and read ahead on threads alike.
  for (std::optional<sim::AheadChecks> ahead :
       {std::optional<sim::AheadChecks>{}, std::optional(sim::AheadChecks::Lines)}) {
    Spit(path, bytes.substr(0, bytes.size() / 2));
    std::string truncated = ErrorOf(path, {}, ahead);
    EXPECT_THAT(truncated, HasSubstr("the compressed trace ends inside a zstd frame"));
    EXPECT_THAT(truncated, ::testing::MatchesRegex(path.string() + ":[0-9]+: .*"));

    Spit(path, damaged);
    std::string what = ErrorOf(path, {}, ahead);
    EXPECT_THAT(what, HasSubstr("the compressed trace is damaged"));
    EXPECT_THAT(what, ::testing::MatchesRegex(path.string() + ":[0-9]+: .*"));
    // The damage sits in the middle of the file, so many lines come before it, and the reader must
    // have counted them instead of blaming the first.
    EXPECT_THAT(what, ::testing::Not(HasSubstr(path.string() + ":1: ")));
  }
}

TEST(TraceReaderErrors, ALineLongerThanAReadIsGivenWhole) {
  halvenor_test::TestFolder folder{"halvenor-reader"};
  std::filesystem::create_directories(folder.path());
  std::string header = sim::TraceHeaderLine(sim::CurrentTraceHeader(1, 20.0, std::nullopt));
  std::string longLine =
      R"({"frame":0,"event":"native","name":")" + std::string(700'000, 'x') + R"("})";
  for (bool compressed : {false, true}) {
    std::filesystem::path path = folder.path() / (compressed ? "long.jsonl.zst" : "long.jsonl");
    sim::TraceFile trace(path, compressed);
    trace.WriteLine(header);
    trace.WriteLine(longLine);
    // A short line after the long one shows that the reader goes on at the right byte.
    trace.WriteLine("{}");
    trace.Commit();
    sim::TraceReader reader(path);
    ReadBack read = ReadAll(reader);
    EXPECT_EQ(read.lines, (std::vector<std::string>{header, longLine, "{}"})) << compressed;
  }
}

// What the header must say for a trace to be read, and the one line it gets if not.
TEST(TraceReaderErrors, ReadsOnlyTracesOfAFormatItKnows) {
  halvenor_test::TestFolder folder{"halvenor-reader"};
  std::filesystem::create_directories(folder.path());
  std::filesystem::path path = folder.path() / "trace.jsonl";
  const std::string rest = R"(,"simulator":"0.9.0","frames":3,"frame_ms":20})";
  struct Case {
    std::string firstLine;
    std::string error;  // empty when the trace reads
  } cases[] = {
      {R"({"event":"header","format":"halvenor-trace","version":"2.0")" + rest,
       ":1: trace format 2.0 is newer than this halvenor-sim reads (1.x)"},
      {R"({"event":"header","format":"halvenor-trace","version":"1.7")" + rest, ""},
      {R"({"event":"header","format":"other-trace","version":"1.0")" + rest,
       ":1: not a halvenor-trace trace"},
      {R"({"event":"header","format":"halvenor-trace","version":"one")" + rest,
       ":1: the header's version \"one\" is not MAJOR.MINOR"},
      {R"({"event":"header","format":"halvenor-trace","version":"1.0.7")" + rest,
       ":1: the header's version \"1.0.7\" is not MAJOR.MINOR"},
      {R"({"event":"header","format":"halvenor-trace","version":"1.0","frames":3})",
       ":1: the header has no \"simulator\""},
      {R"({"frame":0,"event":"native","name":"GET_PLAYER_ID"})",
       ":1: no trace header: the first line is not a header event"},
      {"", ":1: empty: a trace starts with its header line"},
  };
  for (const Case& test : cases) {
    // The second line keeps an accepted header from being refused as a trace that ends after its
    // header. The case without a first line gets a file of no bytes, not one with a blank line.
    Spit(path, test.firstLine.empty() ? "" : test.firstLine + "\n{}\n");
    std::string what = ErrorOf(path);
    if (test.error.empty()) {
      EXPECT_EQ(what, "no error") << test.firstLine;
    } else {
      EXPECT_EQ(what, path.string() + test.error) << test.firstLine;
    }
  }
  EXPECT_THAT(ErrorOf(folder.path() / "none.jsonl"),
              HasSubstr(folder.path().string() + "/none.jsonl: cannot read the trace"));
}

// Each a version no writer gives: the one line names it.
TEST(TraceReaderErrors, AVersionThatIsNotMajorDotMinorIsRefused) {
  halvenor_test::TestFolder folder{"halvenor-reader"};
  std::filesystem::create_directories(folder.path());
  std::filesystem::path path = folder.path() / "trace.jsonl";
  // The last two are made of digits and a dot alone but hold a number too large for 32 bits, and
  // are refused with the same message as the rest.
  for (const char* version :
       {"1.0x", "1x.0", "1", "10", "1.", ".0", "", ".", "1..0", "1.0 ", " 1.0", "+1.0", "1.+0",
        "1,0", "0x1.0", "-1.0", "1.-0", "1.99999999999", "99999999999.0"}) {
    Spit(path, R"({"event":"header","format":"halvenor-trace","version":)" +
                   nlohmann::json(version).dump() +
                   R"(,"simulator":"0.9.0","frames":3,"frame_ms":20})" + "\n{}\n");
    EXPECT_EQ(ErrorOf(path),
              path.string() + ":1: the header's version \"" + version + "\" is not MAJOR.MINOR")
        << version;
  }
}

TEST(TraceHeaderLine, NamesTheRunAndItsWindowAndReadsBack) {
  sim::TraceHeader header =
      sim::CurrentTraceHeader(2400, 1000.0 / 30.0, sim::FrameWindow{448, 452});
  std::string line = sim::TraceHeaderLine(header);
  EXPECT_EQ(line, R"({"event":"header","format":"halvenor-trace","version":"1.0","simulator":")" +
                      std::string(sim::SimulatorVersion()) +
                      R"(","frames":2400,"frame_ms":33.333333333333336,)"
                      R"("window":{"from":448,"to":452}})");
  sim::TraceHeader read = sim::ParseTraceHeader(line);
  EXPECT_EQ(read.frames, 2400u);
  // Exact equality holds because the line carries enough digits, 33.333333333333336, to read back
  // as the same double.
  EXPECT_EQ(read.frameMs, 1000.0 / 30.0);
  ASSERT_TRUE(read.window);
  EXPECT_EQ(read.window->from, 448u);
  EXPECT_EQ(read.window->to, 452u);
  EXPECT_FALSE(
      sim::ParseTraceHeader(sim::TraceHeaderLine(sim::CurrentTraceHeader(5, 20.0, std::nullopt)))
          .window);
}

}  // namespace
