// Lines checked at once on a crew's threads get the checks each line gets
// alone, in their own places, round after round and at any count of lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sim/trace/LineCheckCrew.h"
#include "sim/trace/TraceLineCheck.h"

namespace {

// Sound lines of the writer's form, others sound only to the full scanner,
// and broken ones, each different, so that a check in the wrong place shows.
std::vector<std::string> MixedLines(std::size_t count) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string frame = std::to_string(i);
    switch (i % 4) {
      case 0:
        lines.push_back(R"({"frame":)" + frame + R"(,"event":"native","name":"DRAW_RECT"})");
        break;
      case 1:
        lines.push_back(R"({ "frame": )" + frame + R"(, "event": "wait" })");
        break;
      case 2:
        lines.push_back(R"({"frame":)" + frame + R"(,"event":"key","code":)" + frame + ",}");
        break;
      default:
        lines.push_back(R"({"frame":)" + frame + std::string(i % 7, ' ') + "]");
    }
  }
  return lines;
}

TEST(LineCheckCrew, ChecksEachLineAsItIsCheckedAlone) {
  for (unsigned helpers : {0u, 1u, 3u}) {
    sim::LineCheckCrew crew(helpers);
    for (std::size_t count : {0u, 1u, 63u, 64u, 65u, 1000u, 7001u}) {
      const std::vector<std::string> texts = MixedLines(count);
      const std::vector<std::string_view> lines(texts.begin(), texts.end());
      std::vector<sim::TraceLineCheck> checks(count);
      crew.Start(lines, checks);
      crew.Finish();
      for (std::size_t i = 0; i < count; ++i) {
        const sim::TraceLineCheck alone = sim::CheckTraceLine(lines[i]);
        ASSERT_EQ(checks[i].problem, alone.problem) << helpers << " helpers, line " << i;
        ASSERT_EQ(checks[i].column, alone.column) << helpers << " helpers, line " << i;
        ASSERT_EQ(checks[i].frame, alone.frame) << helpers << " helpers, line " << i;
        ASSERT_EQ(checks[i].kind, alone.kind) << helpers << " helpers, line " << i;
      }
    }
  }
}

}  // namespace
