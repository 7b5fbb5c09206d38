// Each scenario file of the scenario fuzzer's kept corpus, read and run as the
// fuzzer does: every promise holds on each of them.
#include <gtest/gtest.h>

#include "tests/robustness/CorpusFiles.h"
#include "tests/robustness/ScenarioFuzzRun.h"
#include "tests/support/TestFolder.h"

namespace halvenor_robust {
namespace {

class ScenarioCorpusReplayTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ScenarioCorpusReplayTest, KeepsEveryPromise) {
  halvenor_test::TestFolder folder("halvenor-scenario-corpus");
  std::vector<std::uint8_t> input = Contents(GetParam());
  EXPECT_EQ(RunScenarioInput(input.data(), input.size(), folder.path() / "out"),
            std::vector<std::string>{});
}

TEST(ScenarioCorpusReplay, CorpusIsThere) {
  EXPECT_FALSE(CorpusFiles(HALVENOR_SCENARIO_CORPUS_DIR).empty()) << HALVENOR_SCENARIO_CORPUS_DIR;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ScenarioCorpusReplayTest,
                         ::testing::ValuesIn(CorpusFiles(HALVENOR_SCENARIO_CORPUS_DIR)),
                         CorpusTestName);

}  // namespace
}  // namespace halvenor_robust
