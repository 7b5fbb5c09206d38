// The output folder: what counts as an earlier run's output, which leftovers
// beside DIR a run clears, and what DIR holds after a commit or a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/run/EarlierOutput.h"
#include "sim/run/OutputFolder.h"
#include "sim/trace/QuotedName.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// Above the kernel's largest pid: no process has it.
const std::string gonePid = "999999999";

class OutputFolderTest : public ::testing::Test {
 protected:
  halvenor_test::TestFolder folder{"halvenor-output"};
  fs::path parent = folder.path();
  fs::path dir = parent / "out";

  void SetUp() override { fs::create_directories(parent); }

  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// An entry "NAME" is a file, "NAME/" a folder, "NAME@" a symbolic link to a
// file or a folder outside.
struct ContentsCase {
  const char* name;
  std::vector<const char*> entries;
  const char* stranger;  // empty when the folder holds only run output
};

class RunOutputContents : public ::testing::TestWithParam<ContentsCase> {};

TEST_P(RunOutputContents, AreTold) {
  halvenor_test::TestFolder folder("halvenor-contents");
  const fs::path dir = folder.path() / "out";
  const fs::path outsideFile = folder.path() / "victim";
  const fs::path outsideFolder = folder.path() / "victims";
  fs::create_directories(dir);
  fs::create_directories(outsideFolder);
  std::ofstream(outsideFile) << "x";
  for (std::string entry : GetParam().entries) {
    const char kind = entry.back();
    if (kind == '/' || kind == '@') {
      entry.pop_back();
    }
    const fs::path path = dir / entry;
    fs::create_directories(path.parent_path());
    if (kind == '/') {
      fs::create_directories(path);
    } else if (kind == '@') {
      fs::create_symlink(
          entry.ends_with(".png") || entry.ends_with(".jsonl") ? outsideFile : outsideFolder, path);
    } else {
      std::ofstream(path) << "x";
    }
  }
  EXPECT_EQ(sim::StrangerInOutput(dir).value_or(""), GetParam().stranger);
}

INSTANTIATE_TEST_SUITE_P(
    OutputFolder, RunOutputContents,
    ::testing::Values(
        ContentsCase{"Empty", {}, ""},
        ContentsCase{"AWholeRun",
                     {"trace.jsonl", "sheet.png", "timeline.png", "frames/00000.png",
                      "replay/scenario.toml", "replay/plugin.so", "replay/run.json"},
                     ""},
        ContentsCase{"ACompressedRunOfManyFrames", {"trace.jsonl.zst", "frames/1234567.png"}, ""},
        ContentsCase{"TheOldWritersParts", {"trace.jsonl.part", "trace.jsonl.zst.part"}, ""},
        ContentsCase{"ANoteOfTheUsers", {"trace.jsonl", "notes.txt"}, "'notes.txt'"},
        ContentsCase{"ANoteBesideTheTrace", {"trace.notes.txt"}, "'trace.notes.txt'"},
        ContentsCase{
            "SomethingElseInFrames", {"frames/00000.png", "frames/list.txt"}, "'frames/list.txt'"},
        ContentsCase{"APngNamedByNoFrame", {"frames/album.png"}, "'frames/album.png'"},
        ContentsCase{"APngOfTooFewDigits", {"frames/0001.png"}, "'frames/0001.png'"},
        ContentsCase{"AFolderInFrames",
                     {"frames/album.png/", "frames/album.png/a.png"},
                     "'frames/album.png' (a folder)"},
        ContentsCase{
            "AFolderOfAPictureName", {"frames/00030.png/"}, "'frames/00030.png' (a folder)"},
        ContentsCase{"FramesAsAFile", {"frames"}, "'frames' (a file)"},
        ContentsCase{"ReplayAsAFile", {"replay"}, "'replay' (a file)"},
        ContentsCase{
            "AThesisInTheKit", {"replay/run.json", "replay/thesis.txt"}, "'replay/thesis.txt'"},
        ContentsCase{"ASheetThatIsAFolder",
                     {"sheet.png/", "sheet.png/holiday.jpg"},
                     "'sheet.png' (a folder)"},
        ContentsCase{"ATimelineThatIsAFolder", {"timeline.png/"}, "'timeline.png' (a folder)"},
        ContentsCase{"ATraceThatIsAFolder", {"trace.jsonl/"}, "'trace.jsonl' (a folder)"},
        ContentsCase{"ALinkAtTheTrace", {"trace.jsonl@"}, "'trace.jsonl' (a symbolic link)"},
        ContentsCase{
            "ALinkAtAPicture", {"frames/00000.png@"}, "'frames/00000.png' (a symbolic link)"},
        ContentsCase{"FramesAsALink", {"frames@"}, "'frames' (a symbolic link)"},
        ContentsCase{"ReplayAsALink", {"replay@"}, "'replay' (a symbolic link)"}),
    [](const ::testing::TestParamInfo<ContentsCase>& param) {
      return std::string(param.param.name);
    });

// Names in messages are quoted as a shell takes them back, so that a name
// holding a newline or a terminal's escape keeps the message one plain line.
TEST(QuotedName, QuotesAsTheShellReadsBack) {
  struct Case {
    std::string_view name;
    const char* quoted;
  };
  const Case cases[] = {
      {"out", "'out'"},
      {"", "''"},
      {"it's", R"('it'\''s')"},
      {std::string_view("two\nlines"), R"('two'$'\n''lines')"},
      {std::string_view("\ttab\r"), R"(''$'\t''tab'$'\r''')"},
      {std::string_view("\x1b[31mred\x7f"), R"(''$'\x1b''[31mred'$'\x7f''')"},
      {"caf\xc3\xa9 \\ $HOME", "'caf\xc3\xa9 \\ $HOME'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::QuotedName(c.name), c.quoted);
  }
}

TEST_F(OutputFolderTest, ACommitReplacesTheEarlierOutputWhole) {
  Write(dir / "trace.jsonl", "earlier");
  Write(dir / "frames" / "00030.png", "earlier");
  {
    sim::OutputFolder output(dir);
    EXPECT_EQ(output.Building().parent_path(), parent);
    Write(output.Building() / "trace.jsonl", "this run");
    EXPECT_EQ(Read(dir / "trace.jsonl"), "earlier") << "in place before the commit";
    output.Commit();
  }
  EXPECT_EQ(Read(dir / "trace.jsonl"), "this run");
  EXPECT_FALSE(fs::exists(dir / "frames"));
  EXPECT_EQ(std::distance(fs::directory_iterator(parent), {}), 1) << "only DIR is left";
}

// Only the flush to disk is left out: the output still takes DIR's place whole.
TEST_F(OutputFolderTest, AnUnflushedCommitReplacesTheEarlierOutputAlike) {
  Write(dir / "trace.jsonl", "earlier");
  Write(dir / "frames" / "00030.png", "earlier");
  {
    sim::OutputFolder output(dir);
    Write(output.Building() / "trace.jsonl", "this run");
    output.Commit(sim::Durability::Unflushed);
  }
  EXPECT_EQ(Read(dir / "trace.jsonl"), "this run");
  EXPECT_FALSE(fs::exists(dir / "frames"));
  EXPECT_EQ(std::distance(fs::directory_iterator(parent), {}), 1) << "only DIR is left";
}

TEST_F(OutputFolderTest, WithoutACommitDirIsAsItWas) {
  Write(dir / "trace.jsonl", "earlier");
  {
    sim::OutputFolder output(dir);
    Write(output.Building() / "trace.jsonl", "this run");
  }
  EXPECT_EQ(Read(dir / "trace.jsonl"), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(parent), {}), 1);
}

// Only folders of runs into this DIR whose process has gone are cleared; an
// earlier output moved aside by a run killed before it moved its own in comes back.
TEST_F(OutputFolderTest, ClearsTheLeftoversOfGoneRunsIntoThisDirOnly) {
  const std::string live = std::to_string(getpid());
  const fs::path gone = parent / (".out.run-" + gonePid + "-abcdef");
  const fs::path mine = parent / (".out.run-" + live + "-abcdef");
  const fs::path other = parent / (".other.run-" + gonePid + "-abcdef");
  const fs::path longer = parent / (".out.run-x.run-" + gonePid + "-abcdef");
  const fs::path aside = parent / (".out.old-" + gonePid + "-abcdef");
  // Named almost as a gone run's folder, but not quite: a user's, kept.
  const std::vector<fs::path> lookalikes = {
      parent / (".out.run-" + gonePid + "-abcdefg"),  // one letter too many
      parent / (".out.run-" + gonePid + "-abcde"),    // one too few
      parent / (".out.run_" + gonePid + "-abcdef"),   // no dash before the pid
      parent / ".out.run--abcdef",                    // no pid
      parent / ".out.run-99999x999-abcdef",           // not a number
      parent / ".out.run-9999999999-abcdef",          // ten digits: no pid has as many
      parent / (".out.run-" + gonePid + "abcdefg"),   // no dash after the pid
      parent / (".out.old-" + gonePid + "-abcdefg"),
      parent / ("out.run-" + gonePid + "-abcdef"),
  };
  for (const fs::path& leftover : {gone, mine, other, longer}) {
    Write(leftover / "trace.jsonl", "left");
  }
  for (const fs::path& lookalike : lookalikes) {
    Write(lookalike / "trace.jsonl", "a user's");
  }
  Write(aside / "trace.jsonl", "earlier");
  sim::OutputFolder output(dir);
  for (const fs::path& lookalike : lookalikes) {
    EXPECT_TRUE(fs::exists(lookalike)) << lookalike.filename();
  }
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(mine)) << "its run still lives";
  EXPECT_TRUE(fs::exists(other)) << "a run into another DIR";
  EXPECT_TRUE(fs::exists(longer)) << "a run into another DIR";
  EXPECT_FALSE(fs::exists(aside));
  EXPECT_EQ(Read(dir / "trace.jsonl"), "earlier");
}

// A trace of 4 GiB and more (sparse here, so that it costs no disk) is flushed
// and put in place like any other.
TEST_F(OutputFolderTest, PutsATracePastFourGiBInPlace) {
  const std::uintmax_t size = (std::uintmax_t{1} << 32) + 1;
  {
    sim::OutputFolder output(dir);
    std::ofstream(output.Building() / "trace.jsonl").close();
    fs::resize_file(output.Building() / "trace.jsonl", size);
    output.Commit();
  }
  EXPECT_EQ(fs::file_size(dir / "trace.jsonl"), size);
}

TEST_F(OutputFolderTest, RefusesAFileOrAFolderOfOtherThings) {
  Write(dir / "notes.txt", "mine");
  EXPECT_THROW(sim::OutputFolder{dir}, std::runtime_error);
  Write(parent / "file", "");
  EXPECT_THROW(sim::OutputFolder{parent / "file"}, std::runtime_error);
  EXPECT_EQ(Read(dir / "notes.txt"), "mine");
}

}  // namespace
