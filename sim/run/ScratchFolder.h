// A folder of the process's own under the system's temporary folder, with a
// name no one else has, removed with everything in it when it goes.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

class ScratchFolder {
 public:
  // PREFIX-PID-XXXXXX; throws std::runtime_error with the system's reason.
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace sim
