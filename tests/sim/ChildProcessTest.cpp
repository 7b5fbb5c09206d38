// Starting a child: its streams go where they are named, and every way the start
// can fail says which step failed and why, naming the program.
#include "sim/run/ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "tests/support/TestFolder.h"

namespace {

using ::testing::HasSubstr;

std::string ReadFile(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string, so a missing output shows up as a
  // mismatch.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ChildProcess, WritesItsStreamsWhereTheyAreNamed) {
  const halvenor_test::TestFolder folder("halvenor-child");
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path out = folder.path() / "out";
  const std::filesystem::path err = folder.path() / "err";
  // On /dev/null, read meets the end of the file at once and fails, which makes the shell leave
  // with 7; a line to read would have ended it with 0.
  const pid_t child = sim::StartChild(
      {"/bin/sh", {"sh", "-c", "echo to-out; echo to-err >&2; read x || exit 7"}, out, err});
  // Waits before the files are read, since the child writes them while the test goes on.
  const int status = sim::AwaitChild(child);
  EXPECT_EQ(sim::DescribeEnding(status), "exit status 7") << "standard input is /dev/null";
  EXPECT_EQ(ReadFile(out), "to-out\n");
  EXPECT_EQ(ReadFile(err), "to-err\n");
}

TEST(ChildProcess, SharesOneFileForBothStreamsWhenErrorsIsUnnamed) {
  const halvenor_test::TestFolder folder("halvenor-child");
  std::filesystem::create_directories(folder.path());
  const std::filesystem::path log = folder.path() / "log";
  // The second line lands after the first when both streams share one file offset; two separate
  // openings without appending would each write from the start.
  sim::AwaitChild(sim::StartChild({"/bin/sh", {"sh", "-c", "echo a; echo b >&2"}, log}));
  EXPECT_EQ(ReadFile(log), "a\nb\n");
}

TEST(ChildProcess, AFailedStartNamesTheProgramAndTheReason) {
  const halvenor_test::TestFolder folder("halvenor-child");
  std::filesystem::create_directories(folder.path());
  struct Case {
    const char* name;
    sim::ChildCommand command;
    const char* reason;
  };
  // The folder itself serves as a program that exists but cannot be executed. In the last case the
  // program is fine and only its output cannot be opened, yet the message still names the program.
  const Case cases[] = {
      {"no such program", {folder.path() / "none", {"none"}}, "No such file or directory"},
      {"not executable", {folder.path(), {"folder"}}, "Permission denied"},
      {"output in a missing folder",
       {"/bin/true", {"true"}, folder.path() / "missing" / "out"},
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      sim::StartChild(c.command);
      ADD_FAILURE() << c.name << ": started";
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr("cannot start " + c.command.program.string() + ": "))
          << c.name;
      EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.name;
    }
  }
}

TEST(ChildProcess, DescribesAChildKilledByASignal) {
  // The shell replaces $$ with its own process id, so it kills itself and the status carries a
  // signal instead of an exit code.
  const int status = sim::AwaitChild(sim::StartChild({"/bin/sh", {"sh", "-c", "kill -9 $$"}}));
  EXPECT_EQ(sim::DescribeEnding(status), "killed by signal 9 (Killed)");
}

}  // namespace
