// Faults on Windows: an exception no one handles (an access violation, a
// division by zero) reaches the unhandled-exception filter, and Ctrl-C or a
// closed console reaches the console handler on a thread of its own.
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "sim/run/RunGuard.h"
#include "sim/run/RunGuardPlatform.h"

namespace sim::guard::platform {

namespace {

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* exception) {
  ReportLine what;
  what.Add("crashed with exception ");
  what.AddHex(static_cast<std::uint32_t>(exception->ExceptionRecord->ExceptionCode));
  what.text[what.length] = '\0';
  EndRunNow(what.text, exitCrashed);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT) {
    EndForInterrupt("interrupted by Ctrl-C", exitInterruptedBase + 2);
  }
  EndForInterrupt("interrupted: the console went away", exitInterruptedBase + 1);
}

}  // namespace

void InstallHandlers() {
  SetUnhandledExceptionFilter(OnUnhandled);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RemoveFolderNow(const char* path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void WriteError(const char* text, std::size_t length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

bool ErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace sim::guard::platform
