/*
 * Makes the folder on construction and deletes its tree on destruction.
 */
#include "sim/run/ScratchFolder.h"

#include <system_error>

#include "sim/run/OutputFolder.h"

namespace sim {

ScratchFolder::ScratchFolder(const std::string& prefix)
    : path_(output_platform::CreateUniqueFolder(std::filesystem::temp_directory_path(), prefix)) {}

ScratchFolder::~ScratchFolder() {
  // With an error code, remove_all reports a filesystem failure here instead of throwing from a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace sim
