// Each input of the kept corpus, run through the fuzzer's harness without the
// fuzzer: every promise holds on each of them.
#include <gtest/gtest.h>

#include "tests/robustness/CorpusFiles.h"
#include "tests/robustness/FuzzRun.h"

namespace halvenor_robust {
namespace {

class CorpusReplayTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(CorpusReplayTest, KeepsEveryPromise) {
  std::vector<std::uint8_t> input = Contents(GetParam());
  ASSERT_FALSE(input.empty()) << GetParam();
  EXPECT_EQ(RunInput(input.data(), input.size()), std::vector<std::string>{});
}

TEST(CorpusReplay, CorpusIsThere) {
  EXPECT_FALSE(CorpusFiles(HALVENOR_CORPUS_DIR).empty()) << HALVENOR_CORPUS_DIR;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReplayTest,
                         ::testing::ValuesIn(CorpusFiles(HALVENOR_CORPUS_DIR)), CorpusTestName);

}  // namespace
}  // namespace halvenor_robust
