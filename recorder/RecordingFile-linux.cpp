/*
 * Keeps one file descriptor for the recording, placed beside the module that contains this code.
 * Opening must succeed before writing, and closing resets the descriptor.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "recorder/RecordingFile.h"

namespace {

constexpr char fileName[] = "halvenor-record.jsonl";
int file = -1;

}  // namespace

bool OpenRecordingFile() {
  Dl_info module;
  if (dladdr(reinterpret_cast<void*>(&OpenRecordingFile), &module) == 0 ||
      module.dli_fname == nullptr) {
    return false;
  }
  char path[4096];
  const char* slash = strrchr(module.dli_fname, '/');
  // The count includes the slash. Without one it is 0, and the file lands in the current
  // directory.
  size_t folder = slash == nullptr ? 0 : static_cast<size_t>(slash - module.dli_fname + 1);
  // The name's size includes its terminating zero, which also ends the joined path.
  if (folder + sizeof fileName > sizeof path) {
    return false;
  }
  memcpy(path, module.dli_fname, folder);
  memcpy(path + folder, fileName, sizeof fileName);
  file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return file >= 0;
}

bool WriteRecordingFile(const char* bytes, uint32_t size) {
  while (size != 0) {
    // A write may take only part of the block, so the loop continues with the rest.
    ssize_t written = write(file, bytes, size);
    if (written <= 0) {
      return false;
    }
    bytes += written;
    size -= static_cast<uint32_t>(written);
  }
  return true;
}

void CloseRecordingFile() {
  close(file);
  file = -1;
}
