#include "sim/run/RunGuard.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>

#include "sim/run/RunGuardPlatform.h"

namespace sim::guard {

namespace {

// Everything a report reads, readable from a signal handler: lock-free atomics
// and a path written only while no fault can be reported from it.
struct Notes {
  std::atomic<Phase> phase{Phase::Host};
  // 32 bits, lock-free on every i386: frames are at most 10^8.
  std::atomic<std::uint32_t> frame{0};
  // Counts the plug-in's entries, so that the watchdog tells one frame from the next.
  std::atomic<std::uint32_t> entries{0};
  std::atomic<const NativeInfo*> native{nullptr};
  std::atomic<std::uint32_t> nativeHash{0};
  std::atomic<bool> anyNative{false};
  std::atomic<bool> building{false};
  char buildingPath[4096] = {};
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

Notes notes;
// Held while the output is put in place, and by every fault but a crash before
// it ends the process.
std::recursive_mutex ending;

constexpr std::size_t maxQuoted = 80;

void AddWhere(ReportLine& line) {
  std::uint32_t frame = notes.frame.load();
  switch (notes.phase.load()) {
    case Phase::Load:
      line.Add(" while the plug-in loaded (DllMain)");
      break;
    case Phase::Frame:
      line.Add(" while the plug-in ran frame ");
      line.AddNumber(frame);
      break;
    case Phase::Unload:
      line.Add(" while the plug-in unloaded, after frame ");
      line.AddNumber(frame);
      break;
    case Phase::Host:
      line.Add(" in the host, after frame ");
      line.AddNumber(frame);
      break;
  }
}

void AddLastNative(ReportLine& line) {
  line.Add("; last native call: ");
  if (!notes.anyNative.load()) {
    line.Add("none");
    return;
  }
  if (const NativeInfo* native = notes.native.load()) {
    line.Add(native->name);
  } else {
    line.AddHex(notes.nativeHash.load());
    line.Add(" (unknown)");
  }
}

std::string Excerpt(std::string_view text) {
  if (text.size() <= maxQuoted) {
    return std::string(text);
  }
  return std::string(text.substr(0, maxQuoted)) + "...";
}

std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
  std::free(demangled);
  return name;
}

// The exception the process ends for, as "TYPE ("what")" where it has one.
std::string DescribeCurrentException() {
  std::exception_ptr current = std::current_exception();
  if (!current) {
    return "std::terminate without an exception";
  }
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return "uncaught exception " + TypeName(typeid(error)) + " (\"" + Excerpt(error.what()) + "\")";
  } catch (...) {
    return "uncaught exception that is no std::exception";
  }
}

[[noreturn]] void EndWithMessage(const std::string& what, int status) {
  std::lock_guard<std::recursive_mutex> hold(ending);
  EndRunNow(what.c_str(), status);
}

[[noreturn]] void OnTerminate() {
  EndWithMessage(DescribeCurrentException(), exitThrew);
}

// Adds up the time the plug-in has held the thread since it last entered,
// counting no more than two polls for one: a process stopped (SIGSTOP, a
// debugger, a suspended machine) has not been kept waiting by the plug-in.
[[noreturn]] void Watch(double limitSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto limit = std::chrono::duration<double>(limitSeconds);
  const auto poll =
      std::clamp<Clock::duration>(std::chrono::duration_cast<Clock::duration>(limit / 10),
                                  std::chrono::milliseconds(1), std::chrono::milliseconds(100));
  std::uint32_t entry = notes.entries.load();
  Clock::duration held{};
  Clock::time_point last = Clock::now();
  for (;;) {
    std::this_thread::sleep_for(poll);
    const Clock::time_point now = Clock::now();
    const Clock::duration passed = std::min<Clock::duration>(now - last, 2 * poll);
    last = now;
    if (notes.phase.load() == Phase::Host || notes.entries.load() != entry) {
      entry = notes.entries.load();
      held = {};
      continue;
    }
    held += passed;
    if (held > limit) {
      std::string seconds = std::to_string(limitSeconds);
      seconds.erase(seconds.find_last_not_of('0') + 1);
      if (seconds.back() == '.') {
        seconds.pop_back();
      }
      EndWithMessage("no return to the host within " + seconds + " s", exitHung);
    }
  }
}

}  // namespace

void ReportLine::Add(std::string_view piece) {
  std::size_t room = sizeof text - 1 - length;
  std::size_t count = piece.size() < room ? piece.size() : room;
  std::memcpy(text + length, piece.data(), count);
  length += count;
}

void ReportLine::AddNumber(std::uint64_t number) {
  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) {
    Add(std::string_view(&digits[--count], 1));
  }
}

void ReportLine::AddHex(std::uint32_t number) {
  char digits[11] = "0x";
  for (int i = 0; i < 8; ++i) {
    digits[2 + i] = "0123456789abcdef"[(number >> (28 - 4 * i)) & 0xf];
  }
  Add(std::string_view(digits, 10));
}

void EndRunNow(const char* what, int status) {
  if (notes.building.load()) {
    platform::RemoveFolderNow(notes.buildingPath);
  }
  ReportLine line;
  if (platform::ErrorIsTerminal()) {
    line.Add("\r\033[K");  // the progress bar's line ends here
  }
  line.Add("halvenor-sim: ");
  line.Add(what);
  AddWhere(line);
  AddLastNative(line);
  line.Add("\n");
  platform::WriteError(line.text, line.length);
  platform::EndProcess(status);
}

void EndForInterrupt(const char* what, int status) {
  std::lock_guard<std::recursive_mutex> hold(ending);
  EndRunNow(what, status);
}

void Install(double frameTimeoutSeconds) {
  std::set_terminate(OnTerminate);
  platform::InstallHandlers();
  if (frameTimeoutSeconds > 0.0) {
    std::thread(Watch, frameTimeoutSeconds).detach();
  }
}

void EnterPlugin(Phase phase, std::uint64_t frame) {
  notes.frame.store(static_cast<std::uint32_t>(std::min<std::uint64_t>(frame, UINT32_MAX)));
  notes.entries.fetch_add(1);
  notes.phase.store(phase);
}

void LeavePlugin() {
  notes.phase.store(Phase::Host);
}

void NoteNative(const NativeInfo* native, std::uint32_t hash) {
  notes.native.store(native);
  notes.nativeHash.store(hash);
  notes.anyNative.store(true);
}

void NoteBuilding(const std::filesystem::path& folder) {
  std::lock_guard<std::recursive_mutex> hold(ending);
  notes.building.store(false);
  std::string path = folder.string();
  if (path.empty() || path.size() >= sizeof notes.buildingPath) {
    return;
  }
  std::memcpy(notes.buildingPath, path.c_str(), path.size() + 1);
  notes.building.store(true);
}

void WhileFaultsWait(const std::function<void()>& commit) {
  std::lock_guard<std::recursive_mutex> hold(ending);
  commit();
  notes.building.store(false);
}

}  // namespace sim::guard
