// A golden trace put in place as rsync puts a file: copied into a temporary
// of a new, unique name in the golden folder, created private and exclusively
// (mkstemp), so that nothing planted there is ever opened or written through;
// flushed, given a new file's permissions and renamed over the old one.
#pragma once

#include <filesystem>

namespace sim {

// Throws std::runtime_error naming the golden trace and the system's reason;
// the old golden trace, if any, is then as it was and no temporary is left.
void InstallGolden(const std::filesystem::path& trace, const std::filesystem::path& golden);

}  // namespace sim
