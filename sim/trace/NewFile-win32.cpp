// MinGW's C runtime opens no file exclusively: the name is made with
// CREATE_NEW, which fails on any name that is there, a link too, and the file
// just made is then opened.
#include <windows.h>

#include <cerrno>

#include "sim/trace/NewFile.h"

namespace sim {

namespace {

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EACCES;
  }
}

}  // namespace

void OpenNewFile(std::ofstream& out, const std::filesystem::path& file) {
  HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    out.setstate(std::ios::failbit);
    return;
  }
  CloseHandle(made);
  out.open(file, std::ios::binary | std::ios::trunc);
}

}  // namespace sim
