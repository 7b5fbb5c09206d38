// The shipped halvenor.dll as the Windows loader and the host see it: an i386
// DLL that exports nothing and imports only the host's members it uses,
// GetKeyState, and what the C runtime needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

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

}  // namespace
}  // namespace halvenor_test
