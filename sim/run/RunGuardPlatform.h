// What RunGuard.cpp shares with its platform halves, RunGuard-linux.cpp and
// RunGuard-win32.cpp. Everything here is safe in a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sim::guard {

// A report composed without allocating.
struct ReportLine {
  char text[1024];
  std::size_t length = 0;

  void Add(std::string_view piece);
  void AddNumber(std::uint64_t number);
  void AddHex(std::uint32_t number);
};

// Removes the folder being built, writes "halvenor-sim: WHAT WHERE; last
// native call: NAME" and ends the process with status.
[[noreturn]] void EndRunNow(const char* what, int status);
// The same, once the output is not being put in place.
[[noreturn]] void EndForInterrupt(const char* what, int status);

namespace platform {

// The crash handlers, and interrupts turned into EndForInterrupt.
void InstallHandlers();
void RemoveFolderNow(const char* path);
void WriteError(const char* text, std::size_t length);
bool ErrorIsTerminal();
// Ends the process with status at once: no exit handlers, no library's detach code.
[[noreturn]] void EndProcess(int status);

}  // namespace platform

}  // namespace sim::guard
