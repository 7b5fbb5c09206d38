#include "sim/trace/WriteBack.h"

namespace sim {

// Windows has no call that starts a file's write-out without waiting for it:
// the flush before the output is put in place writes it all.
WriteBack::WriteBack(const std::filesystem::path&) {}

WriteBack::~WriteBack() = default;

void WriteBack::Start() {}

}  // namespace sim
