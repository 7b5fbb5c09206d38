// What a 32-bit Windows image says about itself in its headers: machine, kind,
// and the names in its import and export tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace halvenor_test {

struct PeImage {
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;
  std::uint16_t optionalHeaderMagic = 0;
  // Imported names by library, the library name as the image spells it.
  std::map<std::string, std::set<std::string>> imports;
  std::vector<std::string> exportedNames;
  std::uint32_t exportedFunctions = 0;  // by name or by ordinal

  static constexpr std::uint16_t machineI386 = 0x014c;
  static constexpr std::uint16_t fileIsDll = 0x2000;
  static constexpr std::uint16_t magicPe32 = 0x010b;
};

// Throws std::runtime_error when the file is not a well-formed PE32 image.
PeImage ReadPeImage(const std::filesystem::path& path);

}  // namespace halvenor_test
