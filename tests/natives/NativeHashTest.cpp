// Every wrapper sends the Jenkins one-at-a-time hash of its native's lower-case
// name, with the argument count the host expects for that native.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "natives/Natives.h"
#include "sim/scripthook/Host.h"
#include "sim/scripthook/NativeCatalogue.h"

namespace {

// Calls each listed wrapper once with dummy arguments and checks what reached the simulated host:
// the hash, the native that the host's catalogue finds for it, and the argument count. A case
// pairs an expected name with a small function that makes the call; the parameterised test runs
// that function and then reads the single event it left behind. The host is one shared object, so
// it is reset before a case runs and the event at index 0 belongs to that case. The stand-alone
// test pins the hash function itself to a fixed value.
TEST(OneAtATime, MatchesTheGamesOwnExample) {
  // The wrapper cases below compute their expected hash with this same function, so this literal
  // is what ties it to a value from outside. The name is passed in upper case, as it is in the
  // cases.
  EXPECT_EQ(sim::HashNativeName("DRAW_RECT"), 0xdd2bfc77u);
}

// The name serves three times: as input to the hash, as the name the catalogue must return, and as
// the suffix of the generated test name. It must therefore be unique in the list and hold only
// letters, digits and underscores.
struct WrapperCase {
  std::string name;
  void (*call)();
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// WrapperCase.
void PrintTo(const WrapperCase& c, std::ostream* out) {
  *out << c.name;
}

class WrapperHashTest : public ::testing::TestWithParam<WrapperCase> {
 protected:
  void SetUp() override { sim::Host::Instance().Reset(); }
};

TEST_P(WrapperHashTest, SendsTheHashOfItsName) {
  GetParam().call();
  // An assertion rather than an expectation, because the next line indexes element 0. It also
  // fails a wrapper that makes two calls.
  ASSERT_EQ(sim::Host::Instance().events.size(), 1u);
  const auto& call = std::get<sim::NativeEvent>(sim::Host::Instance().events[0]);
  EXPECT_EQ(call.hash, sim::HashNativeName(GetParam().name));
  // Stops the test here on an unknown hash, since the next check dereferences info.
  ASSERT_NE(call.info, nullptr) << "the host does not know this hash";
  EXPECT_EQ(call.info->name, GetParam().name);
  EXPECT_EQ(call.error, "") << "argument count differs from the host's";
}

// The functions in the case list are plain pointers made from lambdas, which may not capture
// anything, so the out arguments need variables of static storage. Sharing one variable among
// several out arguments is harmless here, as the tests do not read the values.
float f;
std::int32_t i;
std::uint32_t h;

// clang-format off
INSTANTIATE_TEST_SUITE_P(AllWrappers, WrapperHashTest, ::testing::Values(
    WrapperCase{"GET_PLAYER_ID", [] { GET_PLAYER_ID(); }},
    WrapperCase{"CONVERT_INT_TO_PLAYERINDEX", [] { CONVERT_INT_TO_PLAYERINDEX(0); }},
    WrapperCase{"GET_PLAYER_CHAR", [] { GET_PLAYER_CHAR(0, &h); }},
    WrapperCase{"GET_CHAR_HEALTH", [] { GET_CHAR_HEALTH(0, &i); }},
    WrapperCase{"GET_CHAR_ARMOUR", [] { GET_CHAR_ARMOUR(0, &i); }},
    WrapperCase{"ADD_ARMOUR_TO_CHAR", [] { ADD_ARMOUR_TO_CHAR(0); }},
    WrapperCase{"IS_CHAR_IN_ANY_CAR", [] { IS_CHAR_IN_ANY_CAR(0); }},
    WrapperCase{"GET_CHAR_COORDINATES", [] { GET_CHAR_COORDINATES(0, &f, &f, &f); }},
    WrapperCase{"SET_CHAR_COORDINATES", [] { SET_CHAR_COORDINATES(0, 0.0f, 0.0f, 0.0f); }},
    WrapperCase{"SET_CHAR_FIRE_DAMAGE_MULTIPLIER", [] { SET_CHAR_FIRE_DAMAGE_MULTIPLIER(0, 1.0f); }},
    WrapperCase{"IS_WANTED_LEVEL_GREATER", [] { IS_WANTED_LEVEL_GREATER(0, 0); }},
    WrapperCase{"IS_PLAYER_FREE_AIMING_AT_CHAR", [] { IS_PLAYER_FREE_AIMING_AT_CHAR(0, 0); }},
    WrapperCase{"GET_CLOSEST_CHAR", [] { GET_CLOSEST_CHAR(0.0f, 0.0f, 0.0f, &h); }},
    WrapperCase{"IS_AREA_OCCUPIED", [] { IS_AREA_OCCUPIED(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); }},
    WrapperCase{"GET_GROUND_Z_FOR_3D_COORD", [] { GET_GROUND_Z_FOR_3D_COORD(0.0f, 0.0f, &f); }},
    WrapperCase{"GENERATE_RANDOM_FLOAT_IN_RANGE", [] { GENERATE_RANDOM_FLOAT_IN_RANGE(&f); }},
    WrapperCase{"LOAD_TXD", [] { LOAD_TXD("HUD"); }},
    WrapperCase{"GET_TEXTURE", [] { GET_TEXTURE(0, "FAVORITE_STAR"); }},
    WrapperCase{"DRAW_RECT", [] { DRAW_RECT(0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0); }},
    WrapperCase{"DRAW_SPRITE", [] { DRAW_SPRITE(0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0); }},
    WrapperCase{"HIDE_HUD_AND_RADAR_THIS_FRAME", [] { HIDE_HUD_AND_RADAR_THIS_FRAME(); }},
    WrapperCase{"SET_TIME_SCALE", [] { SET_TIME_SCALE(1.0f); }},
    WrapperCase{"SET_TIMECYCLE_MODIFIER", [] { SET_TIMECYCLE_MODIFIER("binocular"); }},
    WrapperCase{"CLEAR_TIMECYCLE_MODIFIER", [] { CLEAR_TIMECYCLE_MODIFIER(); }},
    WrapperCase{"SETTIMERA", [] { SETTIMERA(); }},
    WrapperCase{"SETTIMERB", [] { SETTIMERB(); }},
    WrapperCase{"TIMERA", [] { TIMERA(); }},
    WrapperCase{"TIMERB", [] { TIMERB(); }},
    WrapperCase{"GET_GAME_CAM", [] { GET_GAME_CAM(&h); }},
    WrapperCase{"DOES_CAM_EXIST", [] { DOES_CAM_EXIST(0); }},
    WrapperCase{"GET_CAM_POS", [] { GET_CAM_POS(0, &f, &f, &f); }},
    WrapperCase{"GET_CAM_ROT", [] { GET_CAM_ROT(0, &f, &f, &f); }},
    WrapperCase{"CREATE_CAM", [] { CREATE_CAM(&h); }},
    WrapperCase{"SET_CAM_POS", [] { SET_CAM_POS(0, 0.0f, 0.0f, 0.0f); }},
    WrapperCase{"SET_CAM_ROT", [] { SET_CAM_ROT(0, 0.0f, 0.0f, 0.0f); }},
    WrapperCase{"SET_CAM_PROPAGATE", [] { SET_CAM_PROPAGATE(0); }},
    WrapperCase{"ACTIVATE_SCRIPTED_CAMS", [] { ACTIVATE_SCRIPTED_CAMS(true, true); }},
    WrapperCase{"POINT_CAM_AT_PED", [] { POINT_CAM_AT_PED(0, 0); }},
    WrapperCase{"POINT_CAM_AT_COORD", [] { POINT_CAM_AT_COORD(0, 0.0f, 0.0f); }},
    WrapperCase{"DESTROY_CAM", [] { DESTROY_CAM(0); }}),
    [](const ::testing::TestParamInfo<WrapperCase>& test) { return test.param.name; });
// clang-format on

}  // namespace
