// Faults on Linux: crash signals caught on a stack of their own (a plug-in that
// overran its stack still gets its report), interrupts taken by a thread that
// waits for them, so that they never land in the middle of the run's code.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "sim/run/RunGuard.h"
#include "sim/run/RunGuardPlatform.h"
#include "sim/scripthook/StackPool-linux.h"

namespace sim::guard::platform {

namespace {

constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Deeper than any output folder a run writes.
constexpr int maxRemovalDepth = 8;

alignas(16) char crashStack[64 * 1024];

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV (invalid memory access";
    case SIGBUS:
      return "SIGBUS (bus error";
    case SIGFPE:
      return "SIGFPE (arithmetic fault";
    case SIGILL:
      return "SIGILL (illegal instruction";
    case SIGABRT:
      return "SIGABRT (aborted";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
  }
  return "a signal";
}

void OnCrash(int signal, siginfo_t* info, void*) {
  ReportLine what;
  what.Add("crashed with ");
  // A thread body that ran into the page below its stack overran the stack.
  what.Add(signal == SIGSEGV && StackPool::IsGuardPage(info->si_addr) ? "SIGSEGV (stack overflow"
                                                                      : SignalName(signal));
  if (signal == SIGSEGV || signal == SIGBUS) {
    what.Add(" at ");
    what.AddHex(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info->si_addr)));
  }
  what.Add(")");
  what.text[what.length] = '\0';
  EndRunNow(what.text, exitCrashed);
}

[[noreturn]] void WaitForInterrupts(sigset_t signals) {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) {
      continue;
    }
    ReportLine what;
    what.Add("interrupted by ");
    what.Add(SignalName(signal));
    what.text[what.length] = '\0';
    EndForInterrupt(what.text, exitInterruptedBase + signal);
  }
}

// Removes what the folder open as dir holds, with system calls alone.
void RemoveEntries(int dir, int depth) {
  alignas(8) char buffer[4096];
  // Each pass reads from the start again: removing entries moves the others.
  for (;;) {
    lseek(dir, 0, SEEK_SET);
    long bytes = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    bool removedAny = false;
    for (long offset = 0; offset < bytes;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      const char* record = buffer + offset;
      unsigned short recordLength;
      __builtin_memcpy(&recordLength, record + 16, sizeof recordLength);
      const char* name = record + 19;
      offset += recordLength;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
        continue;
      }
      if (unlinkat(dir, name, 0) == 0) {
        removedAny = true;
        continue;
      }
      int inner =
          depth < maxRemovalDepth ? openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW) : -1;
      if (inner >= 0) {
        RemoveEntries(inner, depth + 1);
        close(inner);
        removedAny = unlinkat(dir, name, AT_REMOVEDIR) == 0 || removedAny;
      }
    }
    if (bytes <= 0 || !removedAny) {
      return;
    }
  }
}

}  // namespace

void InstallHandlers() {
  // A file-size limit then fails the write with EFBIG, reported like a full disk.
  signal(SIGXFSZ, SIG_IGN);
  stack_t stack{};
  stack.ss_sp = crashStack;
  stack.ss_size = sizeof crashStack;
  sigaltstack(&stack, nullptr);
  struct sigaction crash {};
  crash.sa_sigaction = OnCrash;
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&crash.sa_mask);
  for (int signal : crashSignals) {
    sigaction(signal, &crash, nullptr);
  }
  // Blocked here, before any other thread starts, so that every thread inherits it.
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int signal : interruptSignals) {
    sigaddset(&interrupts, signal);
  }
  pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
  std::thread(WaitForInterrupts, interrupts).detach();
}

void RemoveFolderNow(const char* path) {
  int dir = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (dir < 0) {
    return;
  }
  RemoveEntries(dir, 0);
  close(dir);
  rmdir(path);
}

void WriteError(const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, text, length);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

bool ErrorIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

void EndProcess(int status) {
  _exit(status);
}

}  // namespace sim::guard::platform
