// The replay kit: each kept file is recorded by size and SHA-256 and found as
// the run kept it, and only regular files are read, so that a FIFO in a kit's
// place is refused at once rather than waited on.
#include "sim/run/ReplayKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "sim/run/Sha256.h"
#include "tests/support/TestFolder.h"

namespace {

using ::testing::HasSubstr;

// The million letters fill exactly 15625 blocks of 64 bytes, so there the padding takes a block of
// its own.
TEST(Sha256, MatchesTheStandardsTestVectors) {
  struct Case {
    std::string bytes;
    const char* hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first padded block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::Sha256Hex(c.bytes), c.hex) << c.bytes.size() << " bytes";
  }
}

// Each test starts with a kit already kept under run/replay, made from two small source files
// beside it, so a test can damage the copies and leave the sources alone.
class ReplayKit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // KeepReplayKit runs. The text is 17 bytes long, a number the edited scenario's refusal relies
    // on.
    std::ofstream(Source("scenario.toml")) << "[run]\nframes = 3\n";
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the \x7f escape.
    std::ofstream(Source("plugin.so")) << "\x7f"
                                          "ELF stands in for a plug-in";
    sim::KeepReplayKit(Run(), {Source("scenario.toml"), Source("plugin.so"), 3});
  }

  std::filesystem::path Source(const char* name) const { return folder_.path() / name; }
  std::filesystem::path Run() const { return folder_.path() / "run"; }
  std::filesystem::path Kept(const char* name) const { return Run() / "replay" / name; }

  // ReadReplayKit's refusal, or "" when it reads the kit.
  std::string Refusal() const {
    // Catches std::runtime_error only; an exception outside that type leaves the function and
    // fails the test.
    try {
      sim::ReadReplayKit(Run());
      return "";
    } catch (const std::runtime_error& error) {
      return error.what();
    }
  }

  halvenor_test::TestFolder folder_{"halvenor-replay-kit"};
};

TEST_F(ReplayKit, ReadsTheKitItKept) {
  // Asked first so that a refusal fails the test with its message, not with an uncaught exception
  // from the read below.
  ASSERT_EQ(Refusal(), "");
  const sim::ReplayKit kit = sim::ReadReplayKit(Run());
  EXPECT_EQ(kit.scenario, Kept("scenario.toml"));
  EXPECT_EQ(kit.plugin, Kept("plugin.so"));
  EXPECT_EQ(kit.frames, 3u);
}

// Each case damages one file of a fresh kit and names the file and the start of the reason the
// refusal must give.
TEST_F(ReplayKit, RefusesAKitThatIsNotAsTheRunKeptIt) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& kit)> damage;
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"an edited scenario of the same size",
       [](const std::filesystem::path& kit) {
         // One digit changes and the size stays 17 bytes, so only the hash can tell the
         // difference.
         std::ofstream(kit / "scenario.toml") << "[run]\nframes = 4\n";
       },
       "scenario.toml", "changed since the run kept it: 17 bytes with SHA-256 "},
      {"a longer plug-in",
       [](const std::filesystem::path& kit) {
         // Append mode keeps the old bytes and adds one; a plain open would empty the file first.
         std::ofstream(kit / "plugin.so", std::ios::app) << "!";
       },
       "plugin.so", "changed since the run kept it"},
      {"a missing plug-in",
       [](const std::filesystem::path& kit) { std::filesystem::remove(kit / "plugin.so"); },
       "plugin.so", "missing: the run keeps no copy to replay"},
      {"a folder as the scenario",
       [](const std::filesystem::path& kit) {
         std::filesystem::remove(kit / "scenario.toml");
         std::filesystem::create_directory(kit / "scenario.toml");
       },
       "scenario.toml", "not a regular file but a folder"},
      {"a FIFO as the settings",
       [](const std::filesystem::path& kit) {
         std::filesystem::remove(kit / "run.json");
         // mkfifo fails on a path that exists, hence the removal before it. A failed ASSERT leaves
         // only this lambda, and the loop still goes on to ask for the refusal.
         ASSERT_EQ(::mkfifo((kit / "run.json").c_str(), 0600), 0);
       },
       "run.json", "not a regular file but a FIFO"},
      {"a FIFO as the plug-in",
       [](const std::filesystem::path& kit) {
         std::filesystem::remove(kit / "plugin.so");
         ASSERT_EQ(::mkfifo((kit / "plugin.so").c_str(), 0600), 0);
       },
       "plugin.so", "not a regular file but a FIFO"},
      {"settings of a run before the kit was recorded",
       [](const std::filesystem::path& kit) {
         // The frame count is valid here, so the refusal can come only from the absent file
         // records.
         std::ofstream(kit / "run.json") << R"({"frames": 3})";
       },
       "run.json", "holds no size and SHA-256 of scenario.toml"},
      {"a record that is no number",
       [](const std::filesystem::path& kit) {
         // The size is a JSON string instead of a number, and gets the same refusal as no record
         // at all.
         std::ofstream(kit / "run.json")
             << R"({"frames": 3, "files": {"scenario.toml": {"bytes": "19", "sha256": ""}}})";
       },
       "run.json", "holds no size and SHA-256 of scenario.toml"},
      {"settings whose frames are none",
       [](const std::filesystem::path& kit) {
         // The file records are absent here too, yet the expected message is about the settings,
         // so the frame count has to be judged before the records.
         std::ofstream(kit / "run.json") << R"({"frames": 0})";
       },
       "run.json", "not a run's settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    // Clears the previous case's damage, such as a folder or FIFO left in the kit, before SetUp
    // keeps a new one. The first round also rebuilds, as the framework has already run SetUp once.
    std::filesystem::remove_all(folder_.path());
    SetUp();
    c.damage(Run() / "replay");
    // The message must hold the kept file's full path, a colon and the reason; a substring match
    // leaves room for what follows, such as the hash itself.
    EXPECT_THAT(Refusal(), HasSubstr(Kept(c.file).string() + ": " + c.reason));
  }
}

}  // namespace
