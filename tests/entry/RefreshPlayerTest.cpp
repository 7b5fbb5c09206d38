// The player lookup that opens every frame.
#include <gtest/gtest.h>

#include "tests/support/PluginTest.h"

namespace halvenor_test {
namespace {

class RefreshPlayerTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    host.Handle("GET_PLAYER_ID", [this](sim::NativeCall& call) { call.ReturnInt(playerId); });
    host.Handle("CONVERT_INT_TO_PLAYERINDEX", [](sim::NativeCall& call) {
      call.Return(0xab000000u + static_cast<std::uint32_t>(call.Int(0)));
    });
    host.Handle("GET_PLAYER_CHAR", [this](sim::NativeCall& call) { call.Write(1, ped); });
  }
  std::int32_t playerId = 7;
  std::uint32_t ped = 0x5150;
};

TEST_F(RefreshPlayerTest, LooksUpIdThenIndexThenCharacterFirstInEveryFrame) {
  RunFrames(2);
  for (std::uint64_t frame = 0; frame < 2; ++frame) {
    Calls calls = CallsInFrame(frame);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(Names({calls[0], calls[1], calls[2]}),
              (std::vector<std::string>{"GET_PLAYER_ID", "CONVERT_INT_TO_PLAYERINDEX",
                                        "GET_PLAYER_CHAR"}));
  }
}

TEST_F(RefreshPlayerTest, EachResultFeedsTheNextCall) {
  playerId = -2;
  RunFrame();
  Calls calls = CallsInFrame(0);
  EXPECT_EQ(Words(*calls[1]), std::vector<std::uint32_t>{0xfffffffe});
  EXPECT_EQ(calls[2]->slots[0].word, 0xab000000u - 2u);
  EXPECT_EQ(calls[2]->slots[1].written, ped);
}

TEST_F(RefreshPlayerTest, CharacterIsWrittenIntoTheSameFieldEveryFrame) {
  RunFrame();
  playerId = 8;
  ped = 0x6160;
  RunFrame();
  Calls first = CallsInFrame(0);
  Calls second = CallsInFrame(1);
  EXPECT_EQ(first[2]->slots[1].word, second[2]->slots[1].word);
  EXPECT_EQ(second[2]->slots[0].word, 0xab000008u);
  EXPECT_EQ(second[2]->slots[1].written, 0x6160u);
}

}  // namespace
}  // namespace halvenor_test
