/*
 * Runs a suite of scenarios on a pool of threads, judges each run's trace against its golden one
 * and turns the verdicts into printed lines and an exit status. RunCheck settles the options and
 * folders first; CheckAll then starts workers that claim scenarios by index and put each through
 * CheckScenario, which runs, compares and, if asked, installs the golden trace or keeps the run
 * folder. A worker writes only the outcome slots it claimed, so the shared vector needs no lock. A
 * run or comparison that fails becomes a Failed outcome and the others go on, while exceptions
 * reaching RunCheck end the command with the trouble status.
 */
#include "sim/cli/CheckCommand.h"

#include <string.h>  // sigabbrev_np

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "sim/cli/CheckProgress.h"
#include "sim/cli/DivergenceText.h"
#include "sim/cli/ExitStatus.h"
#include "sim/cli/GoldenTrace.h"
#include "sim/cli/ScenarioProcess.h"
#include "sim/cli/ScenarioSuite.h"
#include "sim/diff/TraceDiff.h"
#include "sim/run/RunGuard.h"
#include "sim/run/ScratchFolder.h"

namespace sim {

namespace {

constexpr const char* checkExitStatuses =
    "Exit status: 0 every trace is as its golden one (with --update: every run succeeded); 1 one "
    "differs or a run fails; 2 trouble with the suite: a bad option, a path that is not there, no "
    "scenario, two of one name, no golden folder; 128+N interrupted by signal N (SIGHUP, SIGINT, "
    "SIGTERM): no run starts after it, the runs going on get the signal and remove their output, "
    "and every golden trace is left old or new, whole.";

// NotChecked: an interrupt kept the scenario from starting or stopped its run.
enum class Verdict : unsigned char { NotChecked, Same, Differs, New, Failed };

// What became of one scenario: the verdict is what Summarise counts, the words are what follows
// "NAME: " on its line. A default-made one means NotChecked, so slots that no worker reaches after
// an interrupt are already right.
struct Outcome {
  Verdict verdict = Verdict::NotChecked;
  std::string words;
};

// Whether the two files hold the same bytes; false too when either cannot be read.
bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(a, error);
  // Files of different sizes cannot match, so the common case of a changed trace is often settled
  // here without opening either file.
  if (error || std::filesystem::file_size(b, error) != size || error) {
    return false;
  }
  constexpr std::size_t blockBytes = std::size_t{1} << 20;
  std::vector<char> blockA(blockBytes);
  std::vector<char> blockB(blockBytes);
  std::ifstream inA(a, std::ios::binary);
  std::ifstream inB(b, std::ios::binary);
  for (std::uintmax_t left = size; left > 0;) {
    // The last block is usually short: a file of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB. Only
    // this many bytes are compared, since the rest of each buffer still holds the block before.
    const auto want = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, blockBytes));
    // Asking for exactly the bytes expected makes a short read set the stream's fail state, so a
    // file that shrinks after its size was taken counts as different.
    if (!inA.read(blockA.data(), want) || !inB.read(blockB.data(), want) ||
        !std::equal(blockA.begin(), blockA.begin() + want, blockB.begin())) {
      return false;
    }
    left -= static_cast<std::uintmax_t>(want);
  }
  return true;
}

// Verdict::New when there is no golden trace yet. A golden trace byte for
// byte the run's trace is that trace, which the run wrote whole and sound:
// it is the same without a reading of either.
Outcome Compare(const std::filesystem::path& golden, const std::filesystem::path& trace) {
  std::error_code unreadable;
  const std::filesystem::file_status status = std::filesystem::status(golden, unreadable);
  // This comes before the error test because a missing file may set the error code as well; the
  // other way round, a scenario without a golden trace would be reported as unreadable.
  if (status.type() == std::filesystem::file_type::not_found) {
    return {Verdict::New, "no golden trace " + golden.string()};
  }
  if (unreadable) {
    return {Verdict::Failed, "failed: " + golden.string() + ": " + unreadable.message()};
  }
  if (SameBytes(golden, trace)) {
    return {Verdict::Same, "same"};
  }
  // Different bytes need not mean different events, so the traces are now compared by content, and
  // one without a first divergence is still Same. An exception from the reading is kept to this
  // scenario as Failed.
  try {
    TraceDiff diff = DiffTraces(golden, trace, {});
    if (!diff.first) {
      return {Verdict::Same, "same"};
    }
    return {Verdict::Differs, "differs: " + DescribeDiffInOneLine(diff, {"golden", "run"})};
  } catch (const std::exception& error) {
    return {Verdict::Failed, std::string("failed: ") + error.what()};
  }
}

// The run beside its golden trace, for `halvenor-sim view GOLDEN RUN`: KEEP/NAME/run
// and KEEP/NAME/golden.jsonl.zst. Returns the words the scenario's line ends with.
std::string KeepForViewing(const std::filesystem::path& out, const std::filesystem::path& golden,
                           const std::filesystem::path& keep, const std::string& name) {
  const std::filesystem::path kept = keep / name;
  std::error_code error;
  // An existing folder makes create_directory return false with no error set, hence the two tests
  // here and the two reasons in the message.
  if (!std::filesystem::create_directory(kept, error) || error) {
    return "; not kept: cannot make " + kept.string() + ": " +
           (error ? error.message() : std::string("it is there already"));
  }
  std::filesystem::rename(out, kept / "run", error);
  // A rename cannot cross file systems, as when the scratch folder and the kept one are on
  // different mounts. The copy then resets the error on success, which lets the steps below go on;
  // the source stays behind for CheckScenario to remove.
  if (error == std::errc::cross_device_link) {
    std::filesystem::copy(out, kept / "run", std::filesystem::copy_options::recursive, error);
  }
  if (!error && std::filesystem::exists(golden)) {
    std::filesystem::copy_file(golden, kept / "golden.jsonl.zst", error);
  }
  // Failing to keep the folder changes only the words: the caller leaves the verdict at Differs,
  // so the counts and the exit status are the same either way.
  if (error) {
    return "; not kept whole in " + kept.string() + ": " + error.message();
  }
  return "; kept: halvenor-sim view " + (kept / "golden.jsonl.zst").string() + " " +
         (kept / "run").string();
}

// Takes one scenario from run to outcome. It is called from several workers at once, and what
// keeps them apart is the scenario's name, which gives the output folder, the golden file and the
// kept folder.
Outcome CheckScenario(const SuiteScenario& scenario, const CheckArguments& arguments,
                      const std::filesystem::path& scratch) {
  std::filesystem::path out = scratch / scenario.name;
  ProcessOutcome run =
      RunScenarioProcess(scenario.path, out, {arguments.plugin, arguments.frameTimeoutSeconds});
  if (run.ending == ProcessOutcome::Ending::Interrupted) {
    // The default outcome is NotChecked, which tells the worker to print no result line and
    // ReportInterrupt to leave the scenario out of its count.
    return {};
  }
  if (run.ending == ProcessOutcome::Ending::Failed) {
    return {Verdict::Failed, "failed: " + run.failure};
  }
  std::filesystem::path trace = out / "trace.jsonl.zst";
  std::filesystem::path golden =
      std::filesystem::path(arguments.golden) / (scenario.name + ".jsonl.zst");
  // The comparison has to come before InstallGolden below, which replaces the golden trace:
  // afterwards the two would hold the same bytes and each update would report "same".
  Outcome outcome = Compare(golden, trace);
  if (!arguments.update) {
    if (outcome.verdict == Verdict::New) {
      // Without --update a missing golden trace is a failure, so a scenario added without one
      // turns the exit status to 1 instead of passing unnoticed.
      outcome = {Verdict::Failed, "failed: " + outcome.words + " (--update writes it)"};
    }
  } else {
    try {
      InstallGolden(trace, golden);
    } catch (const std::exception& error) {
      return {Verdict::Failed, std::string("failed: ") + error.what()};
    }
    if (outcome.verdict != Verdict::Same && outcome.verdict != Verdict::Differs) {
      // No golden trace before, or one that could not be read: the run's is the first.
      outcome = {Verdict::New, "new"};
    }
    // An update keeps the verdict of the comparison, so the line still says what changed, for
    // example "differs: ...; golden trace written".
    outcome.words += "; golden trace written";
  }
  if (!arguments.keep.empty() && outcome.verdict == Verdict::Differs) {
    outcome.words += KeepForViewing(out, golden, arguments.keep, scenario.name);
  }
  std::error_code ignored;
  // Removing each output as soon as it is judged keeps the scratch folder from growing with the
  // suite. After a successful rename into the kept folder there is nothing here, which remove_all
  // does not treat as an error.
  std::filesystem::remove_all(out, ignored);
  return outcome;
}

std::vector<Outcome> CheckAll(const std::vector<SuiteScenario>& suite,
                              const CheckArguments& arguments) {
  ScratchFolder scratch("halvenor-check");
  std::vector<Outcome> outcomes(suite.size());
  CheckProgress progress(suite.size());
  std::atomic<std::size_t> next = 0;
  auto work = [&] {
    // The atomic increment hands each index to one worker, whichever is free, so a slow scenario
    // does not hold up the rest. The signal is looked at before each start; a worker that sees one
    // leaves, and the index it had just taken stays NotChecked.
    for (std::size_t i = next++; i < suite.size() && InterruptSignal() == 0; i = next++) {
      progress.Started();
      outcomes[i] = CheckScenario(suite[i], arguments, scratch.path());
      if (outcomes[i].verdict == Verdict::NotChecked) {
        progress.Stopped();
      } else {
        progress.Finished(i, suite[i].name + ": " + outcomes[i].words);
      }
    }
  };
  // hardware_concurrency may return 0 when the number is unknown, and without the maximum no
  // worker would start.
  unsigned processors = std::max(1U, std::thread::hardware_concurrency());
  // More workers than scenarios would find nothing to do: 8 processors and 3 scenarios give 3
  // workers, and -j 2 gives 2.
  std::size_t jobs =
      std::min<std::size_t>(arguments.jobs != 0 ? arguments.jobs : processors, suite.size());
  {
    // The block around this vector matters: the jthread destructors join at its end, so below it
    // no worker is writing and the outcomes can be read without a lock.
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < jobs; ++i) {
      workers.emplace_back(work);
    }
  }
  if (InterruptSignal() != 0) {
    progress.PrintHeldBack();
  }
  return outcomes;
}

// Nothing of the user's is written over: the folder is made, or is one already and empty.
void PrepareKeep(const std::filesystem::path& keep) {
  std::error_code error;
  // True means the folder was made just now and is empty. False without an error means that it was
  // there before, and it must then pass the test for emptiness below.
  if (std::filesystem::create_directory(keep, error) || error) {
    if (error) {
      throw std::runtime_error("--keep " + keep.string() + ": " + error.message());
    }
    return;
  }
  if (!std::filesystem::is_directory(keep, error) || !std::filesystem::is_empty(keep, error)) {
    throw std::runtime_error("--keep " + keep.string() +
                             ": not an empty folder; name a new one, nothing is written over");
  }
}

// Every run has ended by now and removed its output; the golden traces are each
// old or new, whole.
int ReportInterrupt(int signal, const std::vector<Outcome>& outcomes) {
  auto checked = std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& outcome) {
    return outcome.verdict != Verdict::NotChecked;
  });
  std::fprintf(stderr, "halvenor-sim: check interrupted by SIG%s after %td of %zu scenarios\n",
               sigabbrev_np(signal), checked, outcomes.size());
  // The shell's convention for a death by signal: with a base of 128, SIGINT, which is 2, gives
  // 130.
  return guard::exitInterruptedBase + signal;
}

int Summarise(const std::vector<Outcome>& outcomes, const CheckArguments& arguments) {
  auto count = [&outcomes](Verdict verdict) {
    return std::count_if(outcomes.begin(), outcomes.end(),
                         [verdict](const Outcome& outcome) { return outcome.verdict == verdict; });
  };
  auto same = count(Verdict::Same);
  auto differ = count(Verdict::Differs);
  auto fresh = count(Verdict::New);
  auto failed = count(Verdict::Failed);
  std::printf("%zu scenario%s: %td same, %td differ, %td failed", outcomes.size(),
              outcomes.size() == 1 ? "" : "s", same, differ, failed);
  if (arguments.update) {
    // With --update, each scenario that did not fail had its golden trace written, even an
    // unchanged one. Of 5 with 2 same, 1 differing, 1 new and 1 failed, 4 were written.
    std::ptrdiff_t written = static_cast<std::ptrdiff_t>(outcomes.size()) - failed;
    std::printf(", %td new; wrote %td golden trace%s into %s", fresh, written,
                written == 1 ? "" : "s", arguments.golden.c_str());
  }
  std::printf("\n");
  // An update accepts differences, since it has just made them golden; only a failure then gives
  // status 1.
  bool ok = failed == 0 && (arguments.update || differ == 0);
  return ok ? exitSame : exitDiffers;
}

// Made by an update; throws std::runtime_error naming it and the reason.
void CheckGoldenFolder(const CheckArguments& arguments) {
  std::error_code error;
  if (arguments.update) {
    std::filesystem::create_directories(arguments.golden, error);
  } else if (const std::filesystem::file_status status =
                 std::filesystem::status(arguments.golden, error);
             status.type() == std::filesystem::file_type::not_found) {
    throw std::runtime_error("--golden " + arguments.golden +
                             ": no such folder (--update makes it and writes the golden traces)");
  } else if (!error && !std::filesystem::is_directory(status)) {
    throw std::runtime_error("--golden " + arguments.golden + ": no such folder");
  }
  if (error) {
    throw std::runtime_error("--golden " + arguments.golden + ": " + error.message());
  }
}

}  // namespace

// The options are bound to the fields of `arguments` by reference, so that object must outlive the
// parsing.
CLI::App* AddCheckCommand(CLI::App& app, CheckArguments& arguments) {
  CLI::App* check = app.add_subcommand(
      "check",
      "Run scenarios, each in a process of its own, and compare their traces with golden traces: "
      "0 all same, 1 one differs or fails, 2 trouble, 128+N interrupted by signal N");
  check->add_option("SCENARIOS", arguments.scenarios, "scenario files, or folders of .toml files")
      ->type_name("PATH")
      ->required();
  check->add_option("--golden", arguments.golden, "folder of the golden traces NAME.jsonl.zst")
      ->type_name("DIR")
      ->required();
  // The range starts at 1, so a 0 in the field can only mean that the option was not given, which
  // CheckAll reads as one per processor.
  check->add_option("-j,--jobs", arguments.jobs, "runs at once (default: one per processor)")
      ->type_name("N")
      ->check(CLI::Range(1U, 1024U));
  check->add_flag("--update", arguments.update,
                  "write the golden trace of every run that succeeds, in place of the old one");
  check
      ->add_option("--shard", arguments.shard,
                   "run only the K-th of N equal slices of the scenarios sorted by name")
      ->type_name("K/N");
  check
      ->add_option("--keep", arguments.keep,
                   "keep the run folder of each scenario that differs in DIR/NAME/run, beside its "
                   "golden trace, for halvenor-sim view; DIR must be new or empty")
      ->type_name("DIR");
  check
      ->add_option("--plugin", arguments.plugin,
                   "plug-in shared object to run instead of the built one")
      ->type_name("PATH");
  check
      ->add_option("--frame-timeout", arguments.frameTimeoutSeconds,
                   "passed to every run: a run whose plug-in keeps the host's thread longer than "
                   "this in one frame, at load or at unload, fails; 0 for no limit")
      ->type_name("SECONDS")
      ->capture_default_str()
      ->check(CLI::Range(0.0, guard::maxFrameTimeoutSeconds));
  check->footer(checkExitStatuses);
  return check;
}

int RunCheck(const CheckArguments& arguments) {
  std::vector<SuiteScenario> suite;
  try {
    suite = CollectScenarios(arguments.scenarios);
    if (!arguments.shard.empty()) {
      suite = SliceOf(suite, ParseShard(arguments.shard));
    }
    if (!arguments.keep.empty()) {
      PrepareKeep(arguments.keep);
    }
    // This comes after the scenarios, the shard and the kept folder, so that an exception from one
    // of those ends an update before it has made a golden folder.
    CheckGoldenFolder(arguments);
    PassInterruptsToRuns();
    std::vector<Outcome> outcomes = CheckAll(suite, arguments);
    // A signal takes precedence over the summary, even when each scenario was checked before it
    // came.
    if (int signal = InterruptSignal(); signal != 0) {
      return ReportInterrupt(signal, outcomes);
    }
    return Summarise(outcomes, arguments);
  } catch (const std::exception& error) {
    return ReportTrouble(error.what());
  }
}

}  // namespace sim
