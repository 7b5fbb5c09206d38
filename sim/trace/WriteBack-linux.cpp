#include <fcntl.h>
#include <unistd.h>

#include "sim/trace/WriteBack.h"

namespace sim {

// Any descriptor of the file reaches its pages; a read-only one writes nothing itself.
WriteBack::WriteBack(const std::filesystem::path& file)
    : handle_(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {}

WriteBack::~WriteBack() {
  if (handle_ >= 0) {
    close(handle_);
  }
}

// Queues the file's dirty pages for writing and returns; a failure here shows
// again at the flush, which reports it.
void WriteBack::Start() {
  if (handle_ >= 0) {
    sync_file_range(handle_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

}  // namespace sim
