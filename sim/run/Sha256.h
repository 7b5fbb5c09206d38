// SHA-256 of a byte string, as 64 lowercase hex digits: the kit's record of the
// files it keeps.
#pragma once

#include <string>
#include <string_view>

namespace sim {

std::string Sha256Hex(std::string_view bytes);

}  // namespace sim
