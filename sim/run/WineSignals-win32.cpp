/*
 * Brings Linux signals into the runner through raw i386 system calls, since the code is built
 * against the Windows API. Control passes from the kernel to OnLinuxSignal, through signalPipe as
 * a single byte, to the WaitForSignals thread, which ends the run outside signal context. The pipe
 * has to exist before the thread and the handlers that use it.
 */
#include "sim/run/WineSignals-win32.h"

#include <windows.h>

#include "sim/run/RunGuard.h"
#include "sim/run/RunGuardPlatform.h"

// The kernel returns from a handler through this: rt_sigreturn.
extern "C" void LinuxSignalReturn();
// The leading underscore is how 32-bit Windows spells a C symbol. The stub pushes nothing, because
// the kernel finds the saved signal frame from the stack pointer.
asm(".text\n"
    "_LinuxSignalReturn:\n"
    "  movl $173, %eax\n"
    "  int $0x80\n");

namespace sim::guard::platform {

namespace {

constexpr long sysRead = 3;
constexpr long sysWrite = 4;
constexpr long sysPipe = 42;
constexpr long sysRtSigaction = 174;
constexpr long interruptedCall = -4;  // -EINTR
constexpr int fileSizeSignal = 25;    // SIGXFSZ
constexpr long ignoreSignal = 1;      // SIG_IGN
constexpr unsigned long saSiginfo = 0x4;
constexpr unsigned long saRestorer = 0x04000000;
constexpr unsigned long saRestart = 0x10000000;

struct LinuxSignal {
  int number;
  const char* what;
};
constexpr LinuxSignal takenSignals[] = {{1, "interrupted by SIGHUP"},
                                        {15, "interrupted by SIGTERM"}};

// struct sigaction as the i386 kernel reads it, with its 64-bit signal mask.
struct LinuxSigaction {
  void (*handler)(int, void*, void*);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask[2];
};

// The waiting thread reads from [0]; the handler writes to [1].
int signalPipe[2] = {-1, -1};

// Returns the kernel's raw answer: a failure is a negative error number, and errno is not set.
long LinuxCall(long number, long first, long second, long third, long fourth = 0) {
  long result;
  asm volatile("int $0x80"
               : "=a"(result)
               : "a"(number), "b"(first), "c"(second), "d"(third), "S"(fourth)
               : "memory");
  return result;
}

// Runs in the kernel's signal frame on any thread, even inside wine's own code:
// one system call and nothing else.
__attribute__((force_align_arg_pointer)) void OnLinuxSignal(int signal, void*, void*) {
  unsigned char number = static_cast<unsigned char>(signal);
  LinuxCall(sysWrite, signalPipe[1], reinterpret_cast<long>(&number), 1);
}

DWORD WINAPI WaitForSignals(void*) {
  for (;;) {
    unsigned char number = 0;
    long got = LinuxCall(sysRead, signalPipe[0], reinterpret_cast<long>(&number), 1);
    // A signal that lands on this thread can break off its own read; nothing was read then, so it
    // waits again.
    if (got == interruptedCall) {
      continue;
    }
    for (const LinuxSignal& signal : takenSignals) {
      if (got == 1 && signal.number == number) {
        // SIGTERM, for one, ends the run with exitInterruptedBase + 15.
        EndForInterrupt(signal.what, exitInterruptedBase + signal.number);
      }
    }
  }
}

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports this function and Windows' own does not.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

void TakeWineSignals() {
  // UnderWine is asked first, so that no Linux system call is attempted on Windows itself.
  if (!UnderWine() || LinuxCall(sysPipe, reinterpret_cast<long>(signalPipe), 0, 0) != 0) {
    return;
  }
  CreateThread(nullptr, 0, WaitForSignals, nullptr, 0, nullptr);
  LinuxSigaction action{
      OnLinuxSignal, saSiginfo | saRestorer | saRestart, LinuxSignalReturn, {0, 0}};
  for (const LinuxSignal& signal : takenSignals) {
    // The kernel checks the mask's size: two 32-bit longs make the 8 bytes it expects.
    LinuxCall(sysRtSigaction, signal.number, reinterpret_cast<long>(&action), 0,
              sizeof action.mask);
  }
  LinuxSigaction ignore{
      reinterpret_cast<void (*)(int, void*, void*)>(ignoreSignal), 0, nullptr, {0, 0}};
  LinuxCall(sysRtSigaction, fileSizeSignal, reinterpret_cast<long>(&ignore), 0, sizeof ignore.mask);
}

}  // namespace sim::guard::platform
