// The ways out of a run that is not let finish: a crash or an uncaught
// exception, in the plug-in's code or the host's, a plug-in thread that does not
// return to the host in time, an interrupt. Each removes the output folder being
// built, writes one line naming what happened, where and the last native call,
// and ends the process with a status of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "sim/scripthook/NativeCatalogue.h"

namespace sim::guard {

inline constexpr int exitCrashed = 3;
inline constexpr int exitThrew = 4;
inline constexpr int exitHung = 5;
// An interrupt (SIGINT, SIGTERM, SIGHUP) exits 128 + the signal's number, as a shell reports it.
inline constexpr int exitInterruptedBase = 128;

inline constexpr double defaultFrameTimeoutSeconds = 10.0;
inline constexpr double maxFrameTimeoutSeconds = 86'400.0;

// Called by main before it starts any thread: the crash, exception and
// interrupt handlers, and the watchdog that ends a run whose plug-in keeps the
// host's thread longer than frameTimeoutSeconds (0: no limit).
void Install(double frameTimeoutSeconds);

enum class Phase : std::uint8_t { Host, Load, Frame, Unload };

// What a report names, noted as the run goes.
void EnterPlugin(Phase phase, std::uint64_t frame);
void LeavePlugin();
// native null for a hash the host does not know.
void NoteNative(const NativeInfo* native, std::uint32_t hash);

// The private output folder a fault removes; an empty path for none.
void NoteBuilding(const std::filesystem::path& folder);
// Runs commit while no interrupt or watchdog can end the process, then forgets
// the folder being built: a fault either finds the output not yet in place and
// removes it, or finds it in place.
void WhileFaultsWait(const std::function<void()>& commit);

}  // namespace sim::guard
