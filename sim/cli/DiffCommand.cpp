/*
 * Compares two traces and prints either the first divergence or, with --all, the ranges of frames
 * that differ. RunDiff checks the names given to --only, then hands over to RunDiffAll or calls
 * DiffTraces itself. Results go to standard output as text or JSON, and exceptions from the
 * comparison become a message and the trouble status.
 */
#include "sim/cli/DiffCommand.h"

#include <cstdio>
#include <exception>

#include "sim/cli/DivergenceText.h"
#include "sim/cli/ExitStatus.h"
#include "sim/diff/DiffJson.h"
#include "sim/diff/DivergentRanges.h"
#include "sim/scripthook/NativeCatalogue.h"

namespace sim {

namespace {

void PrintLines(const Divergence& divergence, const TraceNames& names) {
  std::fputs(QuoteDivergentLines(divergence, names).c_str(), stdout);
}

// Needs a diff whose `first` is set, which RunDiff checks. The context has one text per event,
// taken from the first trace.
void PrintDiff(const TraceDiff& diff) {
  TraceNames names;
  if (!diff.context.empty()) {
    std::printf("the %zu events before, as %s has them:\n", diff.context.size(), names.a.c_str());
    for (const TraceDiff::Line& line : diff.context) {
      std::printf("  %llu: %s\n", static_cast<unsigned long long>(line.number), line.text.c_str());
    }
  }
  std::printf("%s\n", DescribeDivergence(*diff.first, names).c_str());
  PrintLines(*diff.first, names);
  std::string following = DescribeFollowingRequest(diff, names);
  // Empty when the first divergence is a request or the end of a trace, and then no blank line is
  // printed.
  if (!following.empty()) {
    std::printf("%s\n", following.c_str());
  }
  if (diff.request) {
    PrintLines(*diff.request, names);
  }
}

// Past this many, --all says there are more rather than reading on.
constexpr std::size_t mostRanges = 100000;

void PrintRanges(const DivergentRanges& found, bool json) {
  if (json) {
    // Starting from an explicit array makes an empty result print as [] and not as null. One range
    // from 3 to 5 prints as {"more":false,"ranges":[{"from":3,"to":5}]}.
    nlohmann::json ranges = nlohmann::json::array();
    for (const FrameRange& range : found.ranges) {
      ranges.push_back({{"from", range.from}, {"to", range.to}});
    }
    std::printf("%s\n", nlohmann::json{{"ranges", ranges}, {"more", found.more}}.dump().c_str());
    return;
  }
  for (const FrameRange& range : found.ranges) {
    // Both ends belong to the range, so equal ends are a single frame.
    if (range.from == range.to) {
      std::printf("frame %llu differs\n", static_cast<unsigned long long>(range.from));
    } else {
      std::printf("frames %llu to %llu differ\n", static_cast<unsigned long long>(range.from),
                  static_cast<unsigned long long>(range.to));
    }
  }
  if (found.more) {
    std::printf("and more: the first %zu ranges only\n", found.ranges.size());
  }
}

// Only the --only filter is taken from the options; --context has no effect on a list of ranges.
int RunDiffAll(const DiffArguments& arguments, const DiffOptions& options) {
  DivergentRanges found;
  try {
    found = FindDivergentRanges(arguments.a, arguments.b, options.only, mostRanges);
  } catch (const std::exception& error) {
    return ReportTrouble(error.what());
  }
  PrintRanges(found, arguments.json);
  return found.ranges.empty() ? exitSame : exitDiffers;
}

}  // namespace

CLI::App* AddDiffCommand(CLI::App& app, DiffArguments& arguments) {
  CLI::App* diff = app.add_subcommand(
      "diff",
      "Compare two traces (plain or .zst) event by event and report the first divergence (the "
      "world's answer or the plug-in's request) and, after an answer, the request it caused: 0 "
      "same, 1 differ, 2 trouble");
  diff->add_option("A", arguments.a, "the first trace")->type_name("TRACE")->required();
  diff->add_option("B", arguments.b, "the second trace")->type_name("TRACE")->required();
  diff->add_option("--context", arguments.context,
                   "show the N events compared before the first divergence")
      ->type_name("N");
  diff->add_option("--only", arguments.only, "compare only the calls of these natives")
      ->type_name("NAME[,NAME...]")
      ->delimiter(',');
  diff->add_flag("--json", arguments.json, "print the report as one JSON object");
  diff->add_flag("--all", arguments.all,
                 "list every range of frames where the traces differ, frames matched by number");
  return diff;
}

int RunDiff(const DiffArguments& arguments) {
  DiffOptions options;
  options.context = arguments.context;
  for (const std::string& name : arguments.only) {
    // Names are looked up before either trace is read, so a mistyped one ends with status 2
    // instead of a filter that matches nothing and traces that seem the same.
    const NativeInfo* native = FindNativeNamed(name);
    if (native == nullptr) {
      return ReportTrouble("--only: no native is named " + name);
    }
    options.only.emplace(native->name);
  }
  if (arguments.all) {
    return RunDiffAll(arguments, options);
  }
  TraceDiff diff;
  try {
    diff = DiffTraces(arguments.a, arguments.b, options);
  } catch (const std::exception& error) {
    return ReportTrouble(error.what());
  }
  // JSON is printed even when the traces agree, so a program reading it gets an object either way;
  // the text form stays silent then.
  if (arguments.json) {
    std::printf("%s\n", DiffJson(diff).dump().c_str());
  } else if (diff.first) {
    PrintDiff(diff);
  }
  return diff.first ? exitDiffers : exitSame;
}

}  // namespace sim
