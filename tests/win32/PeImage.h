// What a 32-bit Windows image says about itself in its headers: machine, kind,
// time stamp and safety flags, the names in its import and export tables, and
// its version resource.
#pragma once

#include <array>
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
  std::uint32_t timeDateStamp = 0;
  std::uint16_t dllCharacteristics = 0;
  // Imported names by library, the library name as the image spells it.
  std::map<std::string, std::set<std::string>> imports;
  std::vector<std::string> exportedNames;
  std::uint32_t exportedFunctions = 0;  // by name or by ordinal
  // The version resource: its fixed file and product versions, major first,
  // and its string tables by their language and code page ("040904B0").
  std::array<std::uint16_t, 4> fileVersion{};
  std::array<std::uint16_t, 4> productVersion{};
  std::map<std::string, std::map<std::string, std::string>> versionStrings;

  static constexpr std::uint16_t machineI386 = 0x014c;
  static constexpr std::uint16_t fileIsDll = 0x2000;
  static constexpr std::uint16_t magicPe32 = 0x010b;
  static constexpr std::uint16_t dynamicBase = 0x0040;
  static constexpr std::uint16_t nxCompatible = 0x0100;
  static constexpr std::uint16_t noSeh = 0x0400;
};

// Throws std::runtime_error when the file is not a well-formed PE32 image.
PeImage ReadPeImage(const std::filesystem::path& path);

}  // namespace halvenor_test
