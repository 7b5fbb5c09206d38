/*
 * Keeps one file handle for the recording, placed beside the module that contains this code.
 * Opening finds that module from a function's own address, swaps the file name in its path for the
 * recording's, and creates the file. Writes and the close then use the stored handle.
 */
#include "recorder/RecordingFile.h"

// The few kernel32 things used here, declared as the platform's headers do.
using HANDLE = void*;
using HMODULE = struct HINSTANCE__*;
using DWORD = unsigned long;
#define KERNEL32 extern "C" __declspec(dllimport)
KERNEL32 int __stdcall GetModuleHandleExW(DWORD flags, const wchar_t* name, HMODULE* module);
KERNEL32 DWORD __stdcall GetModuleFileNameW(HMODULE module, wchar_t* path, DWORD size);
KERNEL32 HANDLE __stdcall CreateFileW(const wchar_t* path, DWORD access, DWORD share,
                                      void* security, DWORD disposition, DWORD flags,
                                      HANDLE templateFile);
KERNEL32 int __stdcall WriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* written,
                                 void* overlapped);
KERNEL32 int __stdcall CloseHandle(HANDLE object);

namespace {

constexpr DWORD fromAddress = 0x4;        // GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
// No reference is added, so there is none to release and the recorder does not keep the module
// loaded.
constexpr DWORD unchangedRefCount = 0x2;  // GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT
constexpr DWORD genericWrite = 0x40000000;
// Other programs may read the file while it is being recorded.
constexpr DWORD shareRead = 0x1;
constexpr DWORD createAlways = 2;
constexpr DWORD normalFile = 0x80;
const HANDLE invalidHandle = reinterpret_cast<HANDLE>(-1);

constexpr wchar_t fileName[] = L"halvenor-record.jsonl";
constexpr DWORD maxPath = 32768;
// Static because 32768 wide characters take 64 KiB, a lot for a stack frame.
wchar_t path[maxPath];
HANDLE file = invalidHandle;

}  // namespace

bool OpenRecordingFile() {
  HMODULE module = nullptr;
  // With the from-address flag, the name parameter is read as an address inside the module, not as
  // text.
  auto self = reinterpret_cast<const wchar_t*>(&OpenRecordingFile);
  if (GetModuleHandleExW(fromAddress | unchangedRefCount, self, &module) == 0) {
    return false;
  }
  DWORD length = GetModuleFileNameW(module, path, maxPath);
  // A length equal to the buffer size means the path was cut off.
  if (length == 0 || length >= maxPath) {
    return false;
  }
  DWORD folder = length;
  // Stops just after the last separator, which stays in the path.
  while (folder != 0 && path[folder - 1] != L'\\' && path[folder - 1] != L'/') {
    --folder;
  }
  constexpr DWORD nameChars = sizeof fileName / sizeof fileName[0];
  if (folder + nameChars > maxPath) {
    return false;
  }
  __builtin_memcpy(path + folder, fileName, sizeof fileName);
  file = CreateFileW(path, genericWrite, shareRead, nullptr, createAlways, normalFile, nullptr);
  return file != invalidHandle;
}

bool WriteRecordingFile(const char* bytes, uint32_t size) {
  while (size != 0) {
    DWORD written = 0;
    // Zero bytes written counts as failure; otherwise the loop would never end.
    if (WriteFile(file, bytes, size, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

void CloseRecordingFile() {
  CloseHandle(file);
  file = invalidHandle;
}
