// Output folders on Windows: a run's folders carry its process id, and a
// leftover is one whose process has ended. Folders cannot be swapped in one
// step here, so the earlier output is moved aside and the new one moved in.
#include <windows.h>

#include <random>
#include <stdexcept>
#include <string>

#include "sim/run/OutputFolder.h"
#include "sim/run/SystemMessage-win32.h"

namespace sim::output_platform {

namespace fs = std::filesystem;

// A claim holds no handle here: the process id in a folder's name is what tells a live run's
// folder from a leftover. The type has to be complete at this point because the defaulted Claim
// members below delete it through unique_ptr.
struct Claim::Hold {};

Claim::Claim(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {}
Claim::Claim(Claim&&) noexcept = default;
Claim& Claim::operator=(Claim&&) noexcept = default;
Claim::~Claim() = default;

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw std::runtime_error("cannot " + what + " " + path.string() + ": " +
                           SystemMessage(GetLastError()));
}

Claim Held() {
  return Claim(std::make_unique<Claim::Hold>());
}

// Access denied means a process with this id exists but may not be opened, so it counts as running
// and its folder is kept. An id that Windows has given to a new process counts as running too.
bool ProcessRuns(long pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) {
    return GetLastError() == ERROR_ACCESS_DENIED;
  }
  // A process handle is signalled once the process has ended, so a wait of zero milliseconds times
  // out only while it still runs.
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

void FlushFile(const fs::path& file) {
  // FlushFileBuffers needs a handle with write access. Sharing only reads makes the open fail
  // while another handle can still write the file, so the run must have closed its files first.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail("open", file);
  }
  bool flushed = FlushFileBuffers(handle) != 0;
  CloseHandle(handle);
  if (!flushed) {
    Fail("flush to disk", file);
  }
}

}  // namespace

// CreateDirectoryW tests for the name and takes it in one call, so two runs cannot both get the
// same folder. With prefix ".out.run" and process 4321 the result looks like
// ".out.run-4321-k3x9ab", the form LeftoverPid reads back.
fs::path CreateUniqueFolder(const fs::path& parent, const std::string& prefix) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string unique(6, 'a');
    for (char& letter : unique) {
      // sizeof counts the terminating zero as well, 37 bytes in all, so the index stays within the
      // 36 letters and digits.
      letter = letters[random() % (sizeof letters - 1)];
    }
    fs::path folder =
        parent / (prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" + unique);
    if (CreateDirectoryW(folder.c_str(), nullptr) != 0) {
      return folder;
    }
    // Only a taken name is worth another draw; a failure of another kind would repeat, so it is
    // reported at once.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      Fail("create a folder in", parent);
    }
  }
  Fail("find a free name in", parent);
}

Claim ClaimOwn(const fs::path&) {
  return Held();
}

// An empty result tells PutInPlace that DIR has gone since its rename failed, and it tries that
// rename again.
std::optional<Claim> ClaimExisting(const fs::path& folder) {
  std::error_code error;
  if (!fs::exists(folder, error)) {
    return std::nullopt;
  }
  return Held();
}

std::optional<Claim> ClaimAbandoned(const fs::path&, long pid) {
  if (ProcessRuns(pid)) {
    return std::nullopt;
  }
  return Held();
}

void Flush(const fs::path& folder, Durability durability) {
  if (durability == Durability::Unflushed) {
    return;
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      FlushFile(entry.path());
    }
  }
}

// Windows keeps no separate record of a folder's entries to flush.
void FlushEntries(const fs::path&) {}

// Without MOVEFILE_REPLACE_EXISTING the move fails when something is at the target, which makes
// the test and the rename one step. Write-through holds the return until the move is on disk.
bool RenameIfFree(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return false;
  }
  Fail("rename " + from.string() + " to", to);
}

// A volume mounted on a folder makes the folder its volume's root.
bool IsMountPoint(const fs::path& folder) {
  wchar_t volume[MAX_PATH];
  return GetVolumePathNameW(folder.c_str(), volume, MAX_PATH) != 0 &&
         fs::path(volume) == folder / "";
}

// PutInPlace takes false to mean that both folders are still where they were, and goes on to move
// DIR aside.
bool Exchange(const fs::path&, const fs::path&) {
  return false;
}

}  // namespace sim::output_platform
