// On Linux the C library opens a file exclusively ("wx", O_EXCL), which is what
// std::ios::noreplace of C++23 asks for, here under its earlier name.
#include "sim/trace/NewFile.h"

namespace sim {

void OpenNewFile(std::ofstream& out, const std::filesystem::path& file) {
  out.open(file, std::ios::binary | std::ios_base::__noreplace);
}

}  // namespace sim
