/*
 * Turns the measurements of one run into Markdown tables and judges them against fixed limits.
 * Each section writer takes the same MeasuredRun and two streams: its own section goes to out as
 * it is worked out, and its rows for the closing table go to targets. Times come from the
 * benchmark results, instruction counts from callgrind profiles paired with their counted runs,
 * both looked up by workload name. A missing name throws, so no report comes back with a gap in
 * it.
 */
#include "bench/report/PerformanceReport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

// These are compared with the end of an object's path in the profile, so they must match the names
// of the built files. An object that matches none of them raises no error: In would just return 0
// for it.
constexpr std::string_view benchObject = "halvenor-bench";
constexpr std::string_view pluginObject = "halvenor.so";
constexpr std::string_view hostObject = "libScriptHook.so";
constexpr std::string_view handMarchObject = "libhalvenor_hand_march.so";

// A Limit is an upper bound and a Floor a lower one, and a figure equal to its bound is met. The
// same constants are printed in the target rows with a fixed number of decimals, so a finer value
// needs more decimals there too: a frameBudgetLimit of 1.15 would be shown with one decimal only.
constexpr double callRatioLimit = 1.10;
constexpr double testedCallerRatioLimit = 1.02;
constexpr double traceOnRatioFloor = 0.5;
constexpr double traceLineInstructionsLimit = 1500;
constexpr double overlayOnHostInstructionsLimit = 5000;
constexpr double frameBudgetLimit = 1.2;
constexpr double fiberSpeedupFloor = 10;
constexpr double pictureCpuMsLimit = 10;
constexpr double pictureCpuMsGoal = 5;
constexpr double demoWithPicturesCpuMsLimit = 1000;
constexpr double pngSizeRatioLimit = 1.5;

// The name is the first part of the workload names, as in DRAW_RECT/wrapper. The slot count is the
// x value of the line that HandFilledBaseline fits, so it must be on the same scale as the slots
// in the counted records.
struct Native {
  std::string_view name;
  int slots;
};
// Each native listed here needs the timings wrapper, by_hand, paired and wrapper_recorded, and the
// profiles wrapper, by_hand and by_hand_tested. If one is missing, the report throws.
constexpr std::array<Native, 4> measuredNatives = {
    {{"TIMERA", 0}, {"DRAW_RECT", 8}, {"DRAW_SPRITE", 10}, {"IS_AREA_OCCUPIED", 11}}};
// Filled by hand only: with IS_AREA_OCCUPIED they are the records of a probe step.
constexpr std::array<Native, 2> probeNatives = {
    {{"GET_CLOSEST_CHAR", 7}, {"IS_PLAYER_FREE_AIMING_AT_CHAR", 2}}};

// Each kind is looked up as "frame/" plus this name, in the timings and in the profiles.
// WriteFrames also relies on worst_case being listed, because the loop over the kinds is where
// that frame's check is made.
constexpr std::array<std::string_view, 3> frameKinds = {"overlay_off_idle", "overlay_on",
                                                        "worst_case"};

// Rounding is for display only, and the verdicts use the unrounded value. A ratio of 1.1004 prints
// as 1.100 and still misses a limit of 1.10.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Verdict(bool met) {
  return met ? "met" : "**missed**";
}

// The reference points into measured, so it is good only while that object lives.
const CountedWorkload& Counted(const MeasuredRun& measured, const std::string& name) {
  auto found = measured.counted.find(name);
  if (found == measured.counted.end()) {
    throw std::runtime_error("no callgrind profile of " + name);
  }
  return found->second;
}

// Instructions per call of a call-path workload: the caller's side alone, and
// caller and host together.
struct CallInstructions {
  double caller = 0;
  double total = 0;
};

// The caller's side is what the benchmark's own object executed, and the total is the whole
// profile. With 1000 calls, 12000 instructions in the benchmark object and 50000 in all, the
// result is 12 and 50. The division needs repeats above zero, which ReadCountedRun ensures for the
// runs it returns.
CallInstructions PerCall(const CountedWorkload& workload) {
  auto calls = static_cast<double>(workload.run.repeats);
  return {static_cast<double>(workload.profile.In(benchObject)) / calls,
          static_cast<double>(workload.profile.total) / calls};
}

// The caller's cost of a hand-filled record: measured for the natives filled
// by hand, elsewhere the least-squares line through them over the number of slots.
class HandFilledBaseline {
 public:
  // Needs a by_hand profile for each of the six natives in measuredNatives and probeNatives, and
  // throws when one is absent. Each gives one point of the fit, with its slots as x and its caller
  // instructions as y.
  explicit HandFilledBaseline(const MeasuredRun& measured) {
    double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    auto add = [&](const Native& native) {
      double caller = PerCall(Counted(measured, std::string(native.name) + "/by_hand")).caller;
      measured_[std::string(native.name)] = caller;
      n += 1;
      sumX += native.slots;
      sumY += caller;
      sumXX += static_cast<double>(native.slots) * native.slots;
      sumXY += native.slots * caller;
    };
    std::for_each(measuredNatives.begin(), measuredNatives.end(), add);
    std::for_each(probeNatives.begin(), probeNatives.end(), add);
    // Ordinary least squares. The slots 0, 8, 10, 11, 7 and 2 give n = 6, sumX = 38 and sumXX =
    // 338, so the divisor is 6 * 338 - 38 * 38 = 584. It would be zero if every native had the
    // same number of slots. Costs of exactly 5 + 2 * slots give sumY = 106 and sumXY = 866, so the
    // slope is 1168 / 584 = 2.
    perSlot_ = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
    // The line passes through the mean point; in the same example, (106 - 2 * 38) / 6 = 5.
    fixed_ = (sumY - perSlot_ * sumX) / n;
  }

  // A measured native gets its own figure even where the line would say something else. Any other
  // is estimated from the slots of its record: with 5 fixed and 2 per slot, 3 slots cost 11.
  double Of(const CountedRecord& record) const {
    auto found = measured_.find(record.native);
    return found != measured_.end() ? found->second : fixed_ + perSlot_ * record.slots;
  }
  // There is no estimate here, as a name alone carries no slot count. A native outside the six
  // makes at() throw.
  double Of(std::string_view native) const { return measured_.at(std::string(native)); }
  double fixed() const { return fixed_; }
  double perSlot() const { return perSlot_; }

 private:
  std::map<std::string, double> measured_;
  double fixed_ = 0;
  double perSlot_ = 0;
};

// Writes one table row and two target rows for each measured native. The paired ratio is the time
// that gets a verdict; the ratio of the times taken apart is only shown beside it.
void WriteCallPath(const MeasuredRun& measured, std::ostream& out, std::ostream& targets) {
  out << "## The call path\n\n"
         "Each figure is per call, from blocks of calls written out in straight-line code. "
         "The times and their ratio are from the two sides measured apart; the *paired* ratio "
         "is from one benchmark that runs both blocks in every iteration, in turns, so that "
         "both meet the same load on the machine, and is the time to judge by. "
         "*Caller* instructions are those of the code that fills the record and reads the "
         "result; *with host* adds the substitute host's entry, which both sides share. "
         "*Tested* is the record filled by hand followed by the copy-back test that a correct "
         "caller makes after every call, as the wrapper does; the *tested caller ratio* is the "
         "wrapper's caller instructions against it.\n\n"
         "| native | slots | wrapper ns | by hand ns | time ratio | paired time ratio | "
         "wrapper caller instr | "
         "by hand caller instr | difference | caller ratio | tested caller instr | tested caller "
         "ratio | wrapper instr with host | by hand instr with host | ratio with host |\n"
         "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const Native& native : measuredNatives) {
    std::string name(native.name);
    const BenchmarkFigure& wrapper = measured.timings.Of(name + "/wrapper");
    const BenchmarkFigure& byHand = measured.timings.Of(name + "/by_hand");
    // The wrapper's count divides both sides, so the by-hand block must hold the same number of
    // calls. The timings are per iteration, and an iteration is a whole block.
    double callsPerIteration = wrapper.counters.at("calls_per_iteration");
    double wrapperNs = wrapper.nanoseconds / callsPerIteration;
    double byHandNs = byHand.nanoseconds / callsPerIteration;
    CallInstructions wrapperInstr = PerCall(Counted(measured, name + "/wrapper"));
    CallInstructions byHandInstr = PerCall(Counted(measured, name + "/by_hand"));
    // Only the caller's side of this workload is used, since the copy-back test it adds is work of
    // the caller.
    CallInstructions testedInstr = PerCall(Counted(measured, name + "/by_hand_tested"));
    double testedRatio = wrapperInstr.caller / testedInstr.caller;
    double timeRatio = wrapperNs / byHandNs;
    // The benchmark works this ratio out itself, as a counter, so it is not derived from the two
    // times above.
    double pairedRatio = measured.timings.Of(name + "/paired").counters.at("time_ratio");
    double callerRatio = wrapperInstr.caller / byHandInstr.caller;
    double totalRatio = wrapperInstr.total / byHandInstr.total;
    // The cells follow the order of the fifteen column headings above, so a new column must be
    // added in both places.
    out << "| " << name << " | " << native.slots << " | " << Fixed(wrapperNs, 1) << " | "
        << Fixed(byHandNs, 1) << " | " << Fixed(timeRatio, 3) << " | " << Fixed(pairedRatio, 3)
        << " | " << Fixed(wrapperInstr.caller, 1) << " | " << Fixed(byHandInstr.caller, 1) << " | "
        << Fixed(wrapperInstr.caller - byHandInstr.caller, 1) << " | " << Fixed(callerRatio, 3)
        << " | " << Fixed(testedInstr.caller, 1) << " | " << Fixed(testedRatio, 3) << " | "
        << Fixed(wrapperInstr.total, 1) << " | " << Fixed(byHandInstr.total, 1) << " | "
        << Fixed(totalRatio, 3) << " |\n";
    // One row holds three verdicts against the same limit: paired time, caller instructions and
    // instructions with the host. The shared host part is in both totals, so it pulls the last
    // ratio towards 1: callers of 12 and 10 give 1.2, but with 40 of host on each side it is 52 /
    // 50 = 1.04.
    targets << "| " << name << " through its wrapper at most " << Fixed(callRatioLimit, 2)
            << " × by hand | time, paired " << Fixed(pairedRatio, 3) << " "
            << Verdict(pairedRatio <= callRatioLimit) << " (apart " << Fixed(timeRatio, 3)
            << "); caller instructions " << Fixed(callerRatio, 3) << " "
            << Verdict(callerRatio <= callRatioLimit) << "; instructions with host "
            << Fixed(totalRatio, 3) << " " << Verdict(totalRatio <= callRatioLimit) << " |\n";
    // The limit is tighter here because both sides make the test after the call.
    targets << "| " << name << " caller instructions at most " << Fixed(testedCallerRatioLimit, 2)
            << " × by hand with the copy-back test | " << Fixed(testedRatio, 3) << " "
            << Verdict(testedRatio <= testedCallerRatioLimit) << " |\n";
  }
  out << "\n";
}

// Allocations of the whole process per call through the wrapper, which are the
// substitute host's: the plug-in makes none.
void WriteAllocations(const MeasuredRun& measured, std::ostream& out, std::ostream& targets) {
  out << "## Allocations per native call\n\n"
         "Every `operator new` of the process, per call through the wrapper: with the host's "
         "recording off, and with it on and each call handed to a trace writer's buffer as a run "
         "with its trace on does (the buffer grown to a line before the count starts).\n\n"
         "| native | recording off | recording on |\n|---|---:|---:|\n";
  // The target rows cover all the natives at once, so the largest figure is kept and a single
  // native that allocates is enough to miss.
  double mostOff = 0;
  double mostOn = 0;
  for (const Native& native : measuredNatives) {
    std::string name(native.name);
    double off = measured.timings.Of(name + "/wrapper").counters.at("allocations_per_call");
    double on = measured.timings.Of(name + "/wrapper_recorded").counters.at("allocations_per_call");
    mostOff = std::max(mostOff, off);
    mostOn = std::max(mostOn, on);
    out << "| " << name << " | " << Fixed(off, 2) << " | " << Fixed(on, 2) << " |\n";
  }
  out << "\n";
  // Compared with exactly zero: an average of 0.001 allocations a call prints as 0.00 and is still
  // missed.
  targets << "| host: no allocation per native call with recording off | at most "
          << Fixed(mostOff, 2) << " a call, " << Verdict(mostOff == 0) << " |\n"
          << "| host: no allocation per native call with recording on, beyond the trace writer's "
             "buffer | at most "
          << Fixed(mostOn, 2) << " a call, " << Verdict(mostOn == 0) << " |\n";
}

// Works in two passes. The loop reports each kind of frame, then the worst-case frame is set
// against two estimates of the same work done by hand: its records alone, and its records with a
// hand-written march for the probe steps.
void WriteFrames(const MeasuredRun& measured, std::ostream& out, std::ostream& targets) {
  out << "## Whole frames\n\n"
         "*Plug-in* instructions are those the plug-in's object ran, with the maths and "
         "runtime routines it called; *host* is everything else in the frame: the substitute "
         "host's natives, key state, fiber switch and the driving loop.\n\n"
         "| frame | ns | records | instr | plug-in instr | host instr | allocations | plug-in "
         "allocations |\n"
         "|---|---:|---:|---:|---:|---:|---:|---:|\n";
  for (std::string_view kind : frameKinds) {
    std::string name = "frame/" + std::string(kind);
    const BenchmarkFigure& timing = measured.timings.Of(name);
    const CountedWorkload& workload = Counted(measured, name);
    // Figures of a frame that did something else would mean nothing, so a failed check stops the
    // report.
    if (workload.run.check != "ok") {
      throw std::runtime_error(name + " is not the frame it should be: " + workload.run.check);
    }
    auto frames = static_cast<double>(workload.run.repeats);
    double total = static_cast<double>(workload.profile.total) / frames;
    // Takes in the library routines the plug-in called, but not its calls into the host.
    double plugin =
        static_cast<double>(workload.profile.OnBehalfOf(pluginObject, hostObject)) / frames;
    // The host column is the remainder, total less plug-in, so it also holds the driving loop.
    // With 9000 in all and 4000 for the plug-in, the host gets 5000.
    out << "| " << kind << " | " << Fixed(timing.nanoseconds, 0) << " | "
        << workload.run.records.size() << " | " << Fixed(total, 0) << " | " << Fixed(plugin, 0)
        << " | " << Fixed(total - plugin, 0) << " | "
        << Fixed(timing.counters.at("allocations_per_frame"), 1) << " | "
        << Fixed(timing.counters.at("plugin_allocations"), 0) << " |\n";
    // Only this kind of frame has a limit on the host's share.
    if (kind == "overlay_on") {
      double host = total - plugin;
      targets << "| host instructions in an overlay_on frame at most "
              << Fixed(overlayOnHostInstructionsLimit, 0) << " | " << Fixed(host, 0) << ", "
              << Verdict(host <= overlayOnHostInstructionsLimit) << " |\n";
    }
    // The counter is used as it stands, without dividing by frames, so a single allocation misses
    // the target.
    bool noPluginAllocation = timing.counters.at("plugin_allocations") == 0;
    targets << "| no allocation by the plug-in, " << kind << " frames | "
            << Fixed(timing.counters.at("plugin_allocations"), 0)
            << " allocations made from plug-in code, " << Verdict(noPluginAllocation) << " |\n";
  }

  const CountedWorkload& worst = Counted(measured, "frame/worst_case");
  HandFilledBaseline baseline(measured);
  double baselineSum = 0;
  // The records are those of one frame, and a native called several times is added once for each
  // call. The sum can therefore be compared with the plug-in's instructions per frame below.
  for (const CountedRecord& record : worst.run.records) {
    baselineSum += baseline.Of(record);
  }
  double plugin = static_cast<double>(worst.profile.OnBehalfOf(pluginObject, hostObject)) /
                  static_cast<double>(worst.run.repeats);
  // A ratio of 1 would mean that the plug-in costs no more than filling its records. With 5500
  // instructions against records worth 5000, it is 1.10.
  double budget = plugin / baselineSum;
  // Serves the text only: it tells the reader how many of the records rest on a measured cost and
  // how many on the fitted line.
  std::size_t measuredRecords = std::count_if(
      worst.run.records.begin(), worst.run.records.end(), [](const CountedRecord& record) {
        auto named = [&](const Native& native) { return native.name == record.native; };
        return std::any_of(measuredNatives.begin(), measuredNatives.end(), named) ||
               std::any_of(probeNatives.begin(), probeNatives.end(), named);
      });
  out << "\n### The worst-case frame against its records filled by hand\n\n"
         "The frame makes "
      << worst.run.records.size()
      << " calls. Filled by hand, each would cost the caller what the by-hand benchmark "
         "measured for the four natives above and for the probe's two others, "
         "`GET_CLOSEST_CHAR` ("
      << Fixed(baseline.Of("GET_CLOSEST_CHAR"), 1) << ") and `IS_PLAYER_FREE_AIMING_AT_CHAR` ("
      << Fixed(baseline.Of("IS_PLAYER_FREE_AIMING_AT_CHAR"), 1) << "); " << measuredRecords
      << " of the frame's records are of those six. For every other native it is the line "
         "through the six: "
      << Fixed(baseline.fixed(), 1) << " + " << Fixed(baseline.perSlot(), 2)
      << " × slots instructions.\n\n"
         "| plug-in instr per frame | sum of hand-filled records | ratio | limit |\n"
         "|---:|---:|---:|---:|\n"
      << "| " << Fixed(plugin, 0) << " | " << Fixed(baselineSum, 0) << " | " << Fixed(budget, 2)
      << " | " << Fixed(frameBudgetLimit, 1) << " |\n\n";

  // The probe's own work: what a march written by hand runs per step beyond its
  // three records filled by hand.
  const CountedWorkload& march = Counted(measured, "march/by_hand");
  if (march.run.check != "ok") {
    throw std::runtime_error("march/by_hand: " + march.run.check);
  }
  // Here repeats counts steps of the march. Only the march's own object is taken, so what the
  // world it runs against costs is left out.
  double marchPerStep = static_cast<double>(march.profile.In(handMarchObject)) /
                        static_cast<double>(march.run.repeats);
  // The hand-filled cost of the three records a step makes: IS_AREA_OCCUPIED and the two in
  // probeNatives. The sum starts from 0.0 because a plain 0 would make accumulate add in int and
  // cut off the fractions.
  double recordsPerStep =
      baseline.Of("IS_AREA_OCCUPIED") + std::accumulate(probeNatives.begin(), probeNatives.end(),
                                                        0.0, [&](double sum, const Native& native) {
                                                          return sum + baseline.Of(native.name);
                                                        });
  // Each probe step is recognised by its one IS_AREA_OCCUPIED record, so the count holds only
  // while nothing else in the frame calls that native.
  auto probes = static_cast<double>(std::count_if(
      worst.run.records.begin(), worst.run.records.end(),
      [](const CountedRecord& record) { return record.native == "IS_AREA_OCCUPIED"; }));
  // For each probe step the cost of its three records is taken out and that of a whole march step
  // put in. With records worth 5000, 40 probe steps, 90 instructions a step and 60 of them for the
  // records, this gives 5000 + 40 * 30 = 6200.
  double sameWorkByHand = baselineSum + probes * (marchPerStep - recordsPerStep);
  double likeForLike = plugin / sameWorkByHand;
  out << "The records alone leave out the probe's own arithmetic. The same march written by "
         "hand (the probe points in the same single-precision steps, each record filled by hand, "
         "no copy-back test, against the same world) runs "
      << Fixed(marchPerStep, 1) << " instructions a step, of which its three records are "
      << Fixed(recordsPerStep, 1) << ". With that march in place of the frame's "
      << Fixed(probes, 0)
      << " probe steps:\n\n"
         "| plug-in instr per frame | records by hand and the march by hand | ratio |\n"
         "|---:|---:|---:|\n"
      << "| " << Fixed(plugin, 0) << " | " << Fixed(sameWorkByHand, 0) << " | "
      << Fixed(likeForLike, 2) << " |\n\n";
  // The verdict rests on the records alone; the comparison with the march is there for
  // information.
  targets << "| worst-case frame's plug-in instructions at most " << Fixed(frameBudgetLimit, 1)
          << " × its records filled by hand | " << Fixed(budget, 2) << ", "
          << Verdict(budget <= frameBudgetLimit) << " (against the same march written by hand "
          << Fixed(likeForLike, 2) << ") |\n";
}

// Instructions of the objects whose file name begins with `prefix`.
std::uint64_t InObjectsNamed(const CallgrindProfile& profile, std::string_view prefix) {
  std::uint64_t sum = 0;
  for (const auto& [object, instructions] : profile.instructionsByObject) {
    std::string_view name(object);
    // Cuts the directory off: in "/usr/lib/libx.so" the last slash is at 8, so 9 characters go.
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    name.remove_prefix(std::min(name.size(), name.rfind('/') + 1));
    // Comparing the beginning lets a version after the library's name vary, which the comparison
    // of endings in In would not.
    if (name.starts_with(prefix)) {
      sum += instructions;
    }
  }
  return sum;
}

// The times are used per iteration as they are, so one iteration must be one round trip in all
// three benchmarks.
void WriteWait(const MeasuredRun& measured, std::ostream& out, std::ostream& targets) {
  double host = measured.timings.Of("wait/host").nanoseconds;
  double fiber = measured.timings.Of("wait/fiber").nanoseconds;
  double ucontext = measured.timings.Of("wait/ucontext").nanoseconds;
  // Above 1 when the fiber is faster: 200 ns against 20 ns gives 10, which just meets the floor.
  double speedup = ucontext / fiber;
  const CountedWorkload& hostWaits = Counted(measured, "wait/host");
  auto roundTrips = static_cast<double>(hostWaits.run.repeats);
  double hostInstructions = static_cast<double>(hostWaits.profile.total) / roundTrips;
  // Comes from the same profile and divisor as hostInstructions, so it is a part of that figure
  // and not an addition to it.
  double switchInstructions =
      static_cast<double>(InObjectsNamed(hostWaits.profile, "libboost_context")) / roundTrips;
  out << "## The Wait(0) round trip\n\n"
         "*Fiber* and *ucontext* are the bare switch there and back; *through the host* is a "
         "host frame whose one thread does nothing but `Wait(0)`: the host's tick, its "
         "bookkeeping and the same fiber switch.\n\n"
         "| through the host ns | fiber ns | ucontext ns | ucontext / fiber | instr through the "
         "host | of them the switch |\n|---:|---:|---:|---:|---:|---:|\n"
      << "| " << Fixed(host, 1) << " | " << Fixed(fiber, 1) << " | " << Fixed(ucontext, 1) << " | "
      << Fixed(speedup, 1) << " | " << Fixed(hostInstructions, 0) << " | "
      << Fixed(switchInstructions, 0) << " |\n\n";
  targets << "| fiber round trip at least " << Fixed(fiberSpeedupFloor, 0)
          << " × faster than ucontext | " << Fixed(speedup, 1) << " ×, "
          << Verdict(speedup >= fiberSpeedupFloor) << " |\n";
}

// Reports the demo run in three ways: trace on and off as separate benchmarks, both in one
// benchmark, and by instruction counts. The verdicts use the second and third.
void WriteSimulator(const MeasuredRun& measured, std::ostream& out, std::ostream& targets) {
  out << "## The simulator on the demo scenario\n\n"
         "Each run is the whole of `scenarios/demo.toml` as `halvenor-sim run` runs it, without "
         "pictures. *Apart*, each kind of run is a benchmark of its own; *in the same run*, "
         "one benchmark runs both in every iteration, in turns, so that their ratio comes from "
         "the same moments of the machine's load, and is the ratio to judge by.\n\n"
         "| trace | ms per run | frames | frames per second |\n|---|---:|---:|---:|\n";
  for (std::string_view trace : {"off", "on"}) {
    // Google Benchmark adds "/real_time" to the name of a benchmark timed by the wall clock, so
    // the lookup has to include it.
    const BenchmarkFigure& run =
        measured.timings.Of("simulator/demo_trace_" + std::string(trace) + "/real_time");
    double frames = run.counters.at("frames");
    // An iteration is one whole run: 500 ms for 3000 frames is 6000 frames per second.
    out << "| " << trace << " apart | " << Fixed(run.nanoseconds / 1e6, 1) << " | "
        << Fixed(frames, 0) << " | " << Fixed(frames / (run.nanoseconds / 1e9), 0) << " |\n";
  }
  const BenchmarkFigure& paired = measured.timings.Of("simulator/demo_paired/real_time");
  const BenchmarkFigure& unflushed =
      measured.timings.Of("simulator/demo_paired_unflushed/real_time");
  // Frames per second with the trace on, divided by those with it off, so higher is better and 1
  // would mean the trace costs no time.
  double ratio = paired.counters.at("on_to_off_ratio");
  double frames = paired.counters.at("frames");
  // The frame count is captured from the flushed pair and used for the other pair too, which
  // relies on both running the same scenario.
  auto sameRunRows = [&out, frames](const BenchmarkFigure& pair, std::string_view output) {
    for (std::string_view trace : {"off", "on"}) {
      const std::string name = "trace_" + std::string(trace);
      double rate = pair.counters.at(name + "_frames_per_second");
      // The time of a run is worked back from the rate: 3000 frames at 6000 a second take 500 ms.
      out << "| " << trace << " in the same run, " << output << " | "
          << Fixed(frames / rate * 1e3, 1) << " | " << Fixed(frames, 0) << " | " << Fixed(rate, 0)
          << " |\n";
    }
  };
  sameRunRows(paired, "flushed");
  sameRunRows(unflushed, "not flushed");
  // The last cell of the unflushed row is left empty on purpose, as the flushed write is only a
  // floor for the pair that flushes.
  out << "\nWith the trace on, the demo runs at " << Fixed(ratio, 3)
      << " × its frames per second with the trace off, measured in the same run, its output "
         "flushed to disk before it is put in place ("
      << Fixed(unflushed.counters.at("on_to_off_ratio"), 3)
      << " × with the output not flushed, as `run --no-sync` leaves it).\n\n"
         "The trace is encoded and written by threads of its own. What it costs the run's own "
         "thread, and the floor the disk sets under a flushed trace, in the same runs:\n\n"
         "| pair | run's thread CPU ms, trace off | run's thread CPU ms, trace on | flushed write "
         "of the trace's bytes alone, ms |\n|---|---:|---:|---:|\n"
      << "| flushed | " << Fixed(paired.counters.at("trace_off_thread_cpu_ms"), 1) << " | "
      << Fixed(paired.counters.at("trace_on_thread_cpu_ms"), 1) << " | "
      << Fixed(paired.counters.at("flushed_write_ms"), 1) << " |\n"
      << "| not flushed | " << Fixed(unflushed.counters.at("trace_off_thread_cpu_ms"), 1) << " | "
      << Fixed(unflushed.counters.at("trace_on_thread_cpu_ms"), 1) << " | |\n\n";
  // Only the flushed pair is judged.
  targets << "| demo frames per second with the trace on at least " << Fixed(traceOnRatioFloor, 1)
          << " × with it off, in the same run | " << Fixed(ratio, 3) << " ×, "
          << Verdict(ratio >= traceOnRatioFloor) << " |\n";

  // What the trace costs, in instructions: the demo with it, less the demo without.
  const CountedWorkload& on = Counted(measured, "trace/demo_on");
  const CountedWorkload& off = Counted(measured, "trace/demo_off");
  // The lines are a divisor below, and ReadCountedRun leaves them at 0 without complaint when the
  // file names none.
  if (on.run.lines <= 0) {
    throw std::runtime_error("trace/demo_on names no trace lines");
  }
  // Each side is divided by its own number of runs, so the two counts may cover different numbers
  // of them.
  double onPerRun = static_cast<double>(on.profile.total) / static_cast<double>(on.run.repeats);
  double offPerRun = static_cast<double>(off.profile.total) / static_cast<double>(off.run.repeats);
  double linesPerRun = static_cast<double>(on.run.lines) / static_cast<double>(on.run.repeats);
  // What both runs share cancels out. With 30 million instructions a run against 10 million, and
  // 20000 lines, a line costs 1000.
  double perLine = (onPerRun - offPerRun) / linesPerRun;
  out << "### Instructions per trace line\n\n"
         "Callgrind over whole demo runs, trace on and off, the trace's own threads counted "
         "with the run's; their difference, spread over the lines the trace has, is what "
         "writing a line costs: copying it into a record on the run's thread, encoding it on "
         "another and handing the lines to the file.\n\n"
         "| instr per run, trace off | instr per run, trace on | lines per run | instr per line "
         "|\n|---:|---:|---:|---:|\n"
      << "| " << Fixed(offPerRun, 0) << " | " << Fixed(onPerRun, 0) << " | "
      << Fixed(linesPerRun, 0) << " | " << Fixed(perLine, 0) << " |\n\n";
  targets << "| instructions per trace line at most " << Fixed(traceLineInstructionsLimit, 0)
          << " | " << Fixed(perLine, 0) << ", " << Verdict(perLine <= traceLineInstructionsLimit)
          << " |\n";
}

// Pictures are judged by CPU time, which counts the work of the benchmark's thread and not its
// waiting.
double CpuMs(const BenchmarkFigure& figure) {
  return figure.cpuNanoseconds / 1e6;
}

// Covers single pictures first, then the whole demo run with and without them. The first part uses
// CPU time per iteration, so one iteration must stand for one picture.
void WritePictures(const MeasuredRun& measured, std::ostream& out, std::ostream& targets) {
  const BenchmarkFigure& draw = measured.timings.Of("render/draw");
  const BenchmarkFigure& floor = measured.timings.Of("render/canvas_floor");
  const BenchmarkFigure& png = measured.timings.Of("render/png");
  const BenchmarkFigure& earlier = measured.timings.Of("render/png_earlier");
  const BenchmarkFigure& picture = measured.timings.Of("render/picture");
  const CountedWorkload& counted = Counted(measured, "render/picture");
  // Covers the whole profile, whichever object ran the code, averaged over the pictures that were
  // counted.
  const double instructions =
      static_cast<double>(counted.profile.total) / static_cast<double>(counted.run.repeats);
  const double pngBytes = png.counters.at("png_bytes");
  const double earlierBytes = earlier.counters.at("png_bytes");
  // Both counters must be averages over the same pictures for this to compare the encoders. With
  // 150000 bytes against 100000 it is 1.5, which still meets the limit.
  const double sizeRatio = pngBytes / earlierBytes;
  out << "## Pictures\n\n"
         "Each figure is per 1280x720 picture of the demo's frames (every 30th, as a run "
         "writes them), CPU time of one thread. *Drawn* is the frame drawn; *floor* a canvas "
         "filled with one colour and read out as bytes, the least any picture costs; *PNG* the "
         "drawn picture encoded, and *earlier PNG* the same pictures through the encoder "
         "used before (stb's, \"sub\" filter, level 4); *picture* is drawn and encoded, "
         "as a run writes it, whose instructions callgrind counts over the first "
      << counted.run.repeats
      << " pictures.\n\n"
         "| drawn ms | floor ms | PNG ms | PNG bytes | earlier PNG ms | earlier PNG bytes | "
         "picture ms | picture instr |\n|---:|---:|---:|---:|---:|---:|---:|---:|\n"
      << "| " << Fixed(CpuMs(draw), 2) << " | " << Fixed(CpuMs(floor), 2) << " | "
      << Fixed(CpuMs(png), 2) << " | " << Fixed(pngBytes, 0) << " | " << Fixed(CpuMs(earlier), 2)
      << " | " << Fixed(earlierBytes, 0) << " | " << Fixed(CpuMs(picture), 2) << " | "
      << Fixed(instructions, 0) << " |\n\n";

  // These counters are already in milliseconds, so they are printed without conversion.
  const BenchmarkFigure& demo = measured.timings.Of("render/demo_pictures_paired/real_time");
  const double withWall = demo.counters.at("with_pictures_wall_ms");
  // This is the figure held to the limit; the wall times are only shown.
  const double withCpu = demo.counters.at("with_pictures_cpu_ms");
  const double withoutWall = demo.counters.at("without_pictures_wall_ms");
  const double withoutCpu = demo.counters.at("without_pictures_cpu_ms");
  const double pictures = demo.counters.at("pictures");
  out << "### The demo's run with its pictures\n\n"
         "The whole of `scenarios/demo.toml` as `make demo` runs it (trace on), with its "
      << Fixed(pictures, 0)
      << " pictures, sheet and timeline and without them, in turns in one benchmark; CPU "
         "time is every thread's.\n\n"
         "| run | wall ms | CPU ms |\n|---|---:|---:|\n"
      << "| with pictures | " << Fixed(withWall, 1) << " | " << Fixed(withCpu, 1) << " |\n"
      << "| without pictures | " << Fixed(withoutWall, 1) << " | " << Fixed(withoutCpu, 1)
      << " |\n\n";

  const double pictureMs = CpuMs(picture);
  // Missing the goal does not fail the target: 7 ms is met with the goal missed, 4 ms meets both
  // and 12 ms misses both.
  targets << "| CPU per 1280x720 picture, drawn and encoded, at most "
          << Fixed(pictureCpuMsLimit, 0) << " ms (goal " << Fixed(pictureCpuMsGoal, 0) << " ms) | "
          << Fixed(pictureMs, 2) << " ms, " << Verdict(pictureMs <= pictureCpuMsLimit)
          << (pictureMs <= pictureCpuMsGoal ? ", goal met" : ", goal missed") << " |\n"
          << "| the demo's run with its pictures at most " << Fixed(demoWithPicturesCpuMsLimit, 0)
          << " ms of CPU | " << Fixed(withCpu, 0) << " ms, "
          << Verdict(withCpu <= demoWithPicturesCpuMsLimit) << " |\n"
          << "| PNG bytes per picture at most " << Fixed(pngSizeRatioLimit, 1)
          << " × the earlier encoder's | " << Fixed(sizeRatio, 3) << " ×, "
          << Verdict(sizeRatio <= pngSizeRatioLimit) << " |\n";
}

}  // namespace

// Builds everything in memory and returns it only when each section has succeeded, so an exception
// leaves the caller with no partial text.
std::string WritePerformanceTables(const MeasuredRun& measured) {
  std::ostringstream out;
  // Collects the rows of the closing table while the sections are written, so their order in it is
  // the order of the calls below.
  std::ostringstream targets;
  const BenchmarkResults& timings = measured.timings;
  out << "Measured " << timings.date << " on " << timings.cpus
      << " CPUs shared with other builds (load average " << Fixed(timings.loadAverage, 2)
      << " at the start). Times are medians of nine runs, interleaved in random order, and move "
         "with the load; the "
         "instruction counts (callgrind) do not, and are the figures to compare.\n\n";
  WriteCallPath(measured, out, targets);
  WriteAllocations(measured, out, targets);
  WriteFrames(measured, out, targets);
  WriteWait(measured, out, targets);
  WriteSimulator(measured, out, targets);
  WritePictures(measured, out, targets);
  // Has to come after all the section writers, because only then does targets hold every row.
  out << "## Targets\n\n| target | measured |\n|---|---|\n" << targets.str() << "\n";
  return out.str();
}
