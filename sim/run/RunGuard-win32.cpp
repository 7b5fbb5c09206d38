// Faults on Windows. A crash is seen first by a vectored exception handler,
// wherever it happens: before the loader's own handler around DllMain, and on a
// thread body's fiber. That handler runs on the faulting stack, of which a
// stack overflow leaves a page or so, so it only notes the crash and wakes a
// thread of its own that reports it. Other exceptions no one handles reach the
// unhandled-exception filter; Ctrl-C and a closed console reach the console
// handler on a thread of its own, SIGTERM and SIGHUP under wine a thread of
// WineSignals-win32.cpp.
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "sim/run/RunGuard.h"
#include "sim/run/RunGuardPlatform.h"
#include "sim/run/WineSignals-win32.h"

namespace sim::guard::platform {

namespace {

struct CrashKind {
  DWORD code;
  const char* words;
  bool atAddress;  // the second word of the record is the address it touched
};

constexpr CrashKind crashKinds[] = {
    {EXCEPTION_ACCESS_VIOLATION, "invalid memory access", true},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow", true},
    {EXCEPTION_IN_PAGE_ERROR, "in-page error", true},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned access", false},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction", false},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction", false},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "arithmetic fault", false},
    {EXCEPTION_INT_OVERFLOW, "arithmetic fault", false},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "arithmetic fault", false},
    {EXCEPTION_FLT_INVALID_OPERATION, "arithmetic fault", false},
    {EXCEPTION_FLT_OVERFLOW, "arithmetic fault", false},
    {EXCEPTION_FLT_UNDERFLOW, "arithmetic fault", false},
    {EXCEPTION_FLT_INEXACT_RESULT, "arithmetic fault", false},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "arithmetic fault", false},
    {EXCEPTION_FLT_STACK_CHECK, "arithmetic fault", false},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded", false},
};

// More than the C runtime's table of open files holds.
constexpr int runtimeFileLimit = 2048;
// How often the main thread is caught before its files are left open.
constexpr int stopAttempts = 1000;
// A file just closed or removed may hold its folder a moment longer (a sharing
// violation under wine), so the removal is tried again for up to two seconds.
constexpr int removalAttempts = 200;
constexpr DWORD removalPauseMilliseconds = 10;
// The system's code, where a thread may hold the heap's, the loader's or the C
// runtime's locks.
constexpr const wchar_t* systemModules[] = {L"ntdll.dll",  L"kernelbase.dll", L"kernel32.dll",
                                            L"msvcrt.dll", L"user32.dll",     L"win32u.dll"};

struct CodeRange {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
};
CodeRange systemCode[std::size(systemModules)];
HANDLE mainThread = nullptr;
DWORD mainThreadId = 0;

// The crash being reported, written once by the faulting thread.
struct NotedCrash {
  const CrashKind* kind = nullptr;
  ULONG_PTR address = 0;
  DWORD thread = 0;
};
NotedCrash noted;
std::atomic<bool> crashed{false};
HANDLE crashNoted = nullptr;
HANDLE reporterReady = nullptr;
DWORD reporterThread = 0;

const CrashKind* KindOf(DWORD code) {
  for (const CrashKind& kind : crashKinds) {
    if (kind.code == code) {
      return &kind;
    }
  }
  return nullptr;
}

LONG WINAPI OnException(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  const CrashKind* kind = KindOf(record.ExceptionCode);
  if (kind == nullptr) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (GetCurrentThreadId() == reporterThread) {
    EndProcess(exitCrashed);  // the report itself went wrong
  }
  if (!crashed.exchange(true)) {
    noted.kind = kind;
    noted.address = record.NumberParameters >= 2 ? record.ExceptionInformation[1] : 0;
    noted.thread = GetCurrentThreadId();
    SetEvent(crashNoted);
  }
  for (;;) {
    Sleep(INFINITE);  // until the reporter ends the process
  }
}

DWORD WINAPI ReportCrash(void*) {
  SetEvent(reporterReady);
  WaitForSingleObject(crashNoted, INFINITE);
  ReportLine what;
  what.Add("crashed with exception ");
  what.AddHex(noted.kind->code);
  what.Add(" (");
  what.Add(noted.kind->words);
  if (noted.kind->atAddress) {
    what.Add(" at ");
    what.AddHex(static_cast<std::uint32_t>(noted.address));
  }
  what.Add(")");
  what.text[what.length] = '\0';
  EndRunNow(what.text, exitCrashed);
}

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

void NoteSystemCode() {
  for (std::size_t i = 0; i < std::size(systemModules); ++i) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(systemModules[i]));
    if (base == nullptr) {
      continue;
    }
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* headers = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    systemCode[i] = {reinterpret_cast<std::uintptr_t>(base),
                     reinterpret_cast<std::uintptr_t>(base) + headers->OptionalHeader.SizeOfImage};
  }
}

bool InSystemCode(std::uintptr_t address) {
  for (const CodeRange& range : systemCode) {
    if (address >= range.begin && address < range.end) {
      return true;
    }
  }
  return false;
}

// Whether the main thread is where none of its files is in use: this thread,
// parked by its crash, or suspended outside the system's code.
bool StopMainThread() {
  if (GetCurrentThreadId() == mainThreadId || (crashed.load() && noted.thread == mainThreadId)) {
    return true;
  }
  for (int attempt = 0; attempt < stopAttempts; ++attempt) {
    if (SuspendThread(mainThread) == static_cast<DWORD>(-1)) {
      return false;
    }
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (GetThreadContext(mainThread, &context) && !InSystemCode(context.Eip)) {
      return true;
    }
    ResumeThread(mainThread);
    Sleep(1);
  }
  return false;
}

// Windows removes no file that is open: the run's files (the trace, a picture
// being written) are closed first, through the C runtime's table.
void CloseRuntimeFiles() {
  for (int file = 3; file < runtimeFileLimit; ++file) {
    intptr_t handle = _get_osfhandle(file);
    if (handle != -1) {
      CloseHandle(reinterpret_cast<HANDLE>(handle));
    }
  }
}

}  // namespace

void InstallHandlers() {
  NoteSystemCode();
  mainThreadId = GetCurrentThreadId();
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  crashNoted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  reporterReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CreateThread(nullptr, 0, ReportCrash, nullptr, 0, &reporterThread);
  // A new thread starts under the loader's lock, which a crash in DllMain holds.
  WaitForSingleObject(reporterReady, INFINITE);
  AddVectoredExceptionHandler(1, OnException);
  SetUnhandledExceptionFilter(OnUnhandled);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  TakeWineSignals();
}

void RemoveFolderNow(const char* path) {
  if (StopMainThread()) {
    CloseRuntimeFiles();
  }
  for (int attempt = 0; attempt < removalAttempts; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (!error) {
      return;
    }
    Sleep(removalPauseMilliseconds);
  }
}

void WriteError(const char* text, std::size_t length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

bool ErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void EndProcess(int status) {
  // ExitProcess would run the plug-in's detach code, on a thread it may have crashed.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  for (;;) {
    Sleep(INFINITE);
  }
}

}  // namespace sim::guard::platform
