// A file opened for writing only when it is created new, never through a name
// that is there already: a link someone planted, a file of an earlier run.
#pragma once

#include <filesystem>
#include <fstream>

namespace sim {

// Opens out on file, created new (NewFile-linux.cpp, -win32.cpp); out fails,
// errno set, when the name is taken or the file cannot be made.
void OpenNewFile(std::ofstream& out, const std::filesystem::path& file);

}  // namespace sim
