// Each input of the kept corpus, run through the fuzzer's harness without the
// fuzzer: every promise holds on each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/robustness/FuzzRun.h"

namespace halvenor_robust {
namespace {

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(HALVENOR_CORPUS_DIR)) {
    if (entry.is_regular_file()) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplayTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(CorpusReplayTest, KeepsEveryPromise) {
  std::vector<std::uint8_t> input = Contents(GetParam());
  ASSERT_FALSE(input.empty()) << GetParam();
  EXPECT_EQ(RunInput(input.data(), input.size()), std::vector<std::string>{});
}

TEST(CorpusReplay, CorpusIsThere) {
  EXPECT_FALSE(CorpusFiles().empty()) << HALVENOR_CORPUS_DIR;
}

std::string TestName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string name = info.param.stem().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReplayTest, ::testing::ValuesIn(CorpusFiles()), TestName);

}  // namespace
}  // namespace halvenor_robust
