// The shipped halvenor.dll as the Windows loader, the host and its users see
// it: an i386 DLL that exports nothing and imports only the host's members it
// uses, GetKeyState, and what the C runtime needs; with no time stamp or build
// folder in it, the system's protections asked for, and the version of VERSION.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/win32/PeImage.h"

namespace halvenor_test {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The names listed after EXPORTS in a module-definition file.
std::set<std::string> DefinitionExports(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::set<std::string> names;
  bool inExports = false;
  for (std::string line; std::getline(file, line);) {
    line = line.substr(0, line.find(';'));
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
      continue;
    }
    std::string word = line.substr(first, line.find_first_of(" \t\r", first) - first);
    if (word == "EXPORTS") {
      inExports = true;
    } else if (inExports) {
      names.insert(word);
    }
  }
  return names;
}

// What the MinGW-w64 DLL start-up (CRT initialisers, DLL-local atexit, its
// pseudo-relocation and TLS support) imports; free, which the global operator
// delete forwards to; and the error reporting of the runtime's own cos and sin,
// which are linked in from its static library rather than imported.
const std::map<std::string, std::set<std::string>> runtimeImports = {
    {"kernel32.dll",
     {"DeleteCriticalSection", "EnterCriticalSection", "GetLastError", "InitializeCriticalSection",
      "LeaveCriticalSection", "Sleep", "TlsGetValue", "VirtualProtect", "VirtualQuery"}},
    {"msvcrt.dll",
     {"__setusermatherr", "_errno", "_amsg_exit", "_initterm", "_iob", "_lock", "_unlock", "abort",
      "calloc", "free", "fwrite", "realloc", "strlen", "strncmp", "vfprintf"}},
};

// "1.2.3" as the four numbers of a version resource.
std::array<std::uint16_t, 4> VersionNumbers(const std::string& version) {
  std::array<std::uint16_t, 4> numbers{};
  std::istringstream parts(version);
  std::string part;
  for (std::size_t i = 0; i < numbers.size() && std::getline(parts, part, '.'); ++i) {
    numbers[i] = static_cast<std::uint16_t>(std::stoul(part));
  }
  return numbers;
}

class PluginBinaryTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { image = new PeImage(ReadPeImage(HALVENOR_DLL_PATH)); }
  static void TearDownTestSuite() { delete image; }

  static std::set<std::string> ImportsFrom(const std::string& library) {
    for (const auto& [name, functions] : image->imports) {
      if (Lower(name) == Lower(library)) {
        return functions;
      }
    }
    return {};
  }

  static inline PeImage* image = nullptr;
};

TEST_F(PluginBinaryTest, IsAThirtyTwoBitI386Dll) {
  EXPECT_EQ(image->machine, PeImage::machineI386);
  EXPECT_EQ(image->optionalHeaderMagic, PeImage::magicPe32);
  EXPECT_NE(image->characteristics & PeImage::fileIsDll, 0);
}

TEST_F(PluginBinaryTest, ExportsNothing) {
  EXPECT_EQ(image->exportedFunctions, 0u);
  EXPECT_TRUE(image->exportedNames.empty()) << "first export: " << image->exportedNames.front();
}

TEST_F(PluginBinaryTest, ImportsFromTheHostExactlyTheMembersItUses) {
  std::set<std::string> declared = DefinitionExports(HALVENOR_SCRIPTHOOK_DEF);
  ASSERT_FALSE(declared.empty());
  EXPECT_EQ(ImportsFrom("ScriptHook.dll"), declared);
}

TEST_F(PluginBinaryTest, ImportsOnlyGetKeyStateFromUser32) {
  EXPECT_EQ(ImportsFrom("USER32.dll"), std::set<std::string>{"GetKeyState"});
}

TEST_F(PluginBinaryTest, ImportsNothingElseButWhatTheRuntimeNeeds) {
  for (const auto& [library, functions] : image->imports) {
    std::string name = Lower(library);
    if (name == "scripthook.dll" || name == "user32.dll") {
      continue;
    }
    auto allowed = runtimeImports.find(name);
    ASSERT_NE(allowed, runtimeImports.end()) << "imports from " << library;
    for (const std::string& function : functions) {
      EXPECT_TRUE(allowed->second.contains(function)) << library << " " << function;
    }
  }
}

TEST_F(PluginBinaryTest, CarriesNoTimeStamp) {
  EXPECT_EQ(image->timeDateStamp, 0u);
}

TEST_F(PluginBinaryTest, NamesNoFolderOfItsBuild) {
  std::ifstream file(HALVENOR_DLL_PATH, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(file), {});
  ASSERT_FALSE(bytes.empty());
  for (const std::string folder : {HALVENOR_SOURCE_DIR, HALVENOR_BUILD_DIR}) {
    EXPECT_EQ(bytes.find(folder), std::string::npos) << folder;
  }
}

TEST_F(PluginBinaryTest, AsksForRandomPlacementNoExecutableDataAndNoExceptionHandlers) {
  const std::pair<std::uint16_t, const char*> flags[] = {{PeImage::dynamicBase, "DYNAMIC_BASE"},
                                                         {PeImage::nxCompatible, "NX_COMPAT"},
                                                         {PeImage::noSeh, "NO_SEH"}};
  for (const auto& [flag, name] : flags) {
    EXPECT_NE(image->dllCharacteristics & flag, 0) << name;
  }
}

TEST_F(PluginBinaryTest, VersionResourceIsTheVersionFile) {
  EXPECT_EQ(image->fileVersion, VersionNumbers(HALVENOR_VERSION));
  EXPECT_EQ(image->productVersion, VersionNumbers(HALVENOR_VERSION));
  auto englishUs = image->versionStrings.find("040904B0");
  ASSERT_NE(englishUs, image->versionStrings.end()) << "no English (United States) string table";
  const std::map<std::string, std::string> expected = {{"FileVersion", HALVENOR_VERSION},
                                                       {"ProductVersion", HALVENOR_VERSION},
                                                       {"ProductName", "Halvenor"},
                                                       {"OriginalFilename", "halvenor.dll"},
                                                       {"InternalName", "halvenor"}};
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(englishUs->second[key], value) << key;
  }
  EXPECT_FALSE(englishUs->second["FileDescription"].empty());
}

}  // namespace
}  // namespace halvenor_test
