// The index kept beside a trace: a second view of the same trace takes it
// in place of reading the trace, and a view of a changed trace, or beside an
// index file that is damaged, of another version or no file at all, reads the
// trace anew, never writing through what stands at the index's name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/run/ReplayKit.h"
#include "sim/trace/TraceHeader.h"
#include "sim/view/IndexFile.h"
#include "sim/view/ViewedRun.h"
#include "tests/support/TestFolder.h"

namespace {

using ::testing::ElementsAre;

std::string Frame(std::uint64_t frame, float timeScale) {
  return "{\"frame\":" + std::to_string(frame) +
         ",\"event\":\"frame\",\"time_scale\":" + std::to_string(timeScale) +
         ",\"filter\":null,\"scripted_cams\":false,"
         "\"view\":{\"position\":[0,0,2],\"rotation\":[0,0,0]},\"player\":{\"position\":[0,0,0],"
         "\"health\":200,\"armour\":0},\"hud_hidden\":false,\"draws\":0,\"timer_a\":0,\"timer_b\":"
         "0}";
}

std::string Timer(std::uint64_t frame) {
  return "{\"frame\":" + std::to_string(frame) +
         ",\"event\":\"native\",\"name\":\"TIMERA\",\"hash\":\"0x00000000\",\"slots\":[],"
         "\"args\":[],\"result\":0}";
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class IndexFile : public ::testing::Test {
 protected:
  halvenor_test::TestFolder folder{"halvenor-index-file"};
  std::filesystem::path run = folder.path() / "run";
  std::filesystem::path trace = run / "trace.jsonl";
  std::filesystem::path index = sim::view::IndexFileOf(trace);

  void SetUp() override {
    std::filesystem::create_directories(run);
    std::ofstream(folder.path() / "scenario.toml") << "[run]\nframes = 3\n";
    // An ELF file, as a kit of this simulator keeps: never loaded by these tests.
    std::ofstream(folder.path() / "plugin.so") << "\x7f"
                                                  "ELF, not loaded by these tests";
    sim::KeepReplayKit(run, {folder.path() / "scenario.toml", folder.path() / "plugin.so", 3});
  }

  void WriteTrace(const std::vector<std::string>& lines) {
    std::ofstream out(trace, std::ios::binary | std::ios::trunc);
    out << sim::TraceHeaderLine(sim::CurrentTraceHeader(3, 33.333, std::nullopt));
    for (const std::string& line : lines) {
      out << "\n" << line;
    }
    out << "\n";
  }

  // Frames 0 to 2, frame 1 calling TIMERA, at time scales 1, 0.5 and 0.25.
  std::vector<std::string> Lines() const {
    return {Frame(0, 1), Timer(1), Frame(1, 0.5f), Frame(2, 0.25f)};
  }

  // The index file as written, but for the first frame's time scale: 7, which
  // only the index holds. The samples, 25 bytes each, come before the count of
  // handles (none here), which ends the file.
  std::string PatchedIndex() const {
    std::string bytes = Slurp(index);
    const std::size_t firstSample = bytes.size() - 8 - 3 * 25;
    const std::uint32_t seven = std::bit_cast<std::uint32_t>(7.0f);
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[firstSample + i] = static_cast<char>((seven >> (8 * i)) & 0xffu);
    }
    return bytes;
  }

  void WriteIndex(const std::string& bytes) const {
    std::ofstream(index, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::vector<float> TimeScales(const sim::view::ViewedRun& viewed) const {
    std::vector<float> scales;
    for (const sim::view::SeriesSample& sample : viewed.series.Samples()) {
      scales.push_back(sample.timeScale);
    }
    return scales;
  }
};

TEST_F(IndexFile, ASecondViewTakesTheIndexInPlaceOfTheTrace) {
  WriteTrace(Lines());
  sim::view::ViewedRun first = sim::view::OpenRun(run);
  ASSERT_TRUE(std::filesystem::is_regular_file(index));
  WriteIndex(PatchedIndex());
  sim::view::ViewedRun second = sim::view::OpenRun(run);
  EXPECT_THAT(TimeScales(second), ElementsAre(7.0f, 0.5f, 0.25f)) << "the series of the index";
  EXPECT_EQ(second.index.FirstFrame(), 0u);
  EXPECT_EQ(second.index.LastFrame(), 2u);
  for (std::uint64_t frame : {0, 1, 2}) {
    EXPECT_EQ(second.index.Span(frame).start.offset, first.index.Span(frame).start.offset);
    EXPECT_EQ(second.index.Span(frame).firstLine, first.index.Span(frame).firstLine);
    EXPECT_EQ(second.index.Span(frame).endLine, first.index.Span(frame).endLine);
  }
  EXPECT_EQ(second.index.FindCall("TIMERA", 0, sim::view::Direction::Next), 1u);
  EXPECT_THAT(sim::view::FrameLines(second, 1), ElementsAre(Timer(1), Frame(1, 0.5f)));
}

// Everything the first view read comes back from the index: the frames'
// places and calls, every field of the series and the handles' descriptions.
TEST_F(IndexFile, ASecondViewGetsAllTheFirstRead) {
  const std::string playerChar =
      "{\"frame\":1,\"event\":\"native\",\"name\":\"GET_PLAYER_CHAR\",\"hash\":\"0x00000000\","
      "\"slots\":[\"0x00000000\",\"out\"],\"args\":[0,{\"out\":4096}],\"result\":null}";
  std::string hidden = Frame(2, 0.25f);
  hidden.replace(hidden.find("\"health\":200,\"armour\":0},\"hud_hidden\":false"),
                 std::string("\"health\":200,\"armour\":0},\"hud_hidden\":false").size(),
                 "\"health\":150,\"armour\":25},\"hud_hidden\":true");
  WriteTrace({Frame(0, 1), playerChar, Frame(1, 0.5f), hidden});
  const sim::view::ViewedRun first = sim::view::OpenRun(run);
  ASSERT_EQ(first.handles.Described().size(), 1u) << first.handles.Described().dump();
  const std::optional<sim::view::TraceIndex> kept =
      sim::view::ReadIndexFile(trace, *sim::view::StampOf(trace));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->handles.Described(), first.handles.Described());
  ASSERT_EQ(kept->series.Samples().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const sim::view::SeriesSample& read = first.series.Samples()[i];
    const sim::view::SeriesSample& back = kept->series.Samples()[i];
    EXPECT_EQ(back.timeScale, read.timeScale) << i;
    EXPECT_EQ(back.viewHeight, read.viewHeight) << i;
    EXPECT_EQ(back.health, read.health) << i;
    EXPECT_EQ(back.armour, read.armour) << i;
    EXPECT_EQ(back.overlay, read.overlay) << i;
    EXPECT_EQ(back.tint, read.tint) << i;
    EXPECT_EQ(back.flashAlpha, read.flashAlpha) << i;
    EXPECT_EQ(back.keysDown, read.keysDown) << i;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.meter), std::bit_cast<std::uint32_t>(read.meter))
        << i;
  }
  EXPECT_EQ(kept->series.Samples()[2].health, 150.0f);
  EXPECT_EQ(kept->series.Samples()[2].armour, 25.0f);
  EXPECT_TRUE(kept->series.Samples()[2].overlay);
  EXPECT_EQ(kept->frames.FindCall("GET_PLAYER_CHAR", 0, sim::view::Direction::Next), 1u);
}

// A trace named alone may lie among the user's files (golden traces kept
// with the sources): nothing is written beside it.
TEST_F(IndexFile, ATraceNamedAloneGetsNoIndexBesideIt) {
  WriteTrace(Lines());
  const std::filesystem::path alone = folder.path() / "golden.jsonl";
  std::filesystem::copy_file(trace, alone);
  sim::view::OpenRun(alone);
  EXPECT_FALSE(std::filesystem::exists(sim::view::IndexFileOf(alone)));
}

TEST_F(IndexFile, AChangedTraceIsIndexedAnew) {
  WriteTrace(Lines());
  sim::view::OpenRun(run);
  WriteIndex(PatchedIndex());
  std::vector<std::string> longer = Lines();
  longer.push_back(Timer(3));
  longer.push_back(Frame(3, 2));
  WriteTrace(longer);
  sim::view::ViewedRun viewed = sim::view::OpenRun(run);
  EXPECT_EQ(viewed.index.LastFrame(), 3u);
  EXPECT_THAT(TimeScales(viewed), ElementsAre(1.0f, 0.5f, 0.25f, 2.0f));
  const std::optional<sim::view::TraceIndex> kept =
      sim::view::ReadIndexFile(trace, *sim::view::StampOf(trace));
  ASSERT_TRUE(kept.has_value()) << "the changed trace's index takes the old one's place";
  EXPECT_EQ(kept->frames.LastFrame(), 3u);
}

TEST_F(IndexFile, AnIndexFileThatIsNotOfThisTraceIsPassedOver) {
  WriteTrace(Lines());
  sim::view::OpenRun(run);
  const std::string patched = PatchedIndex();
  const std::size_t version = std::string("halvenor-trace-index ").size();
  // After the magic line and the meaning of the bits.
  const std::size_t stamp = std::string("halvenor-trace-index 1\n").size() + 8;
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"cut short", patched.substr(0, patched.size() - 1)},
      {"cut in its frames", patched.substr(0, patched.size() / 2)},
      {"with more after it", patched + "x"},
      {"of another version", patched},
      {"of natives numbered otherwise", patched},
      {"of a trace of another size", patched},
      {"of a trace of another inode", patched},
      {"not an index", std::string(patched.size(), 'x')},
  };
  cases[4].bytes[version] = '2';
  cases[5].bytes[stamp - 8] ^= 1;
  cases[6].bytes[stamp] ^= 1;
  cases[7].bytes[stamp + 5 * 8] ^= 1;
  for (const Case& c : cases) {
    WriteIndex(c.bytes);
    sim::view::ViewedRun viewed = sim::view::OpenRun(run);
    EXPECT_THAT(TimeScales(viewed), ElementsAre(1.0f, 0.5f, 0.25f)) << c.name << ": read anew";
    const std::optional<sim::view::TraceIndex> kept =
        sim::view::ReadIndexFile(trace, *sim::view::StampOf(trace));
    ASSERT_TRUE(kept.has_value()) << c.name << ": a good index in its place";
    EXPECT_EQ(kept->series.Samples().front().timeScale, 1.0f) << c.name;
  }
}

TEST_F(IndexFile, WhatStandsAtTheIndexNameIsNeitherReadNorWrittenThrough) {
  WriteTrace(Lines());
  sim::view::OpenRun(run);
  const std::string patched = PatchedIndex();
  const std::filesystem::path elsewhere = folder.path() / "elsewhere";
  std::ofstream(elsewhere, std::ios::binary) << patched;
  std::filesystem::remove(index);
  std::filesystem::create_symlink(elsewhere, index);
  sim::view::ViewedRun viewed = sim::view::OpenRun(run);
  EXPECT_THAT(TimeScales(viewed), ElementsAre(1.0f, 0.5f, 0.25f)) << "the link is not followed";
  EXPECT_EQ(Slurp(elsewhere), patched) << "nor written through";
  EXPECT_FALSE(std::filesystem::is_symlink(index));
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(run)) {
    EXPECT_EQ(entry.path().filename().string().find(".index."), std::string::npos)
        << "no temporary left: " << entry.path();
  }
}

}  // namespace
