// The call record as the host receives it: layout, slot encodings, result
// decoding and vector copy-back, through the real wrappers and host entry.
#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <bit>
#include <cstring>

#include "natives/Natives.h"
#include "sim/scripthook/Host.h"

namespace {

// Drives the call path with real wrappers or direct invocations and compares, word by word, what
// the host saw and what came back to the caller. A test may first install an answer for a native;
// that answer runs inside the call and can read or change the record, and the test then checks the
// returned value, the out variables or the last recorded event. Arguments and result share slot
// zero, so a call that nobody answers gives back its own first argument, and several tests rely on
// that. Fix-up copying is tested both directly on a hand-built record and through a whole call.
class NativeRecordTest : public ::testing::Test {
 protected:
  sim::Host& host = sim::Host::Instance();
  void SetUp() override { host.Reset(); }

  // Needs at least one recorded call, and the newest event must be a native call: std::get throws
  // for another kind. The reference points into the host's event list, so read it before making a
  // further call.
  const sim::NativeEvent& LastCall() const {
    return std::get<sim::NativeEvent>(host.events.back());
  }
  // Returns one word per recorded slot, in slot order. Comparing the whole vector therefore checks
  // the number of arguments as well as their values.
  std::vector<std::uint32_t> LastWords() const {
    std::vector<std::uint32_t> words;
    for (const sim::SlotRecord& slot : LastCall().slots) {
      words.push_back(slot.word);
    }
    return words;
  }
};

// Copies the record as raw bytes while the call is in progress and reads it by offset, so the test
// pins the memory layout and not just the member names.
TEST_F(NativeRecordTest, HeaderPointsAtSlotZeroAndStartsWithNoFixups) {
  std::array<unsigned char, sizeof(NativeContext)> bytes{};
  std::uint32_t recordAddress = 0;
  host.Handle("DRAW_RECT", [&](sim::NativeCall& call) {
    std::memcpy(bytes.data(), &call.Context(), bytes.size());
    // The 32-bit cast keeps the whole address only where pointers are 4 bytes wide, which the
    // offsets checked below require too.
    recordAddress = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&call.Context()));
  });
  DRAW_RECT(0.5f, 0.25f, 2.0f, 1.0f, 1, 2, 3, 4);

  // Copying with memcpy reads a word at any offset without breaking alignment or aliasing rules.
  auto word = [&](std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  };
  // The slots start after 16 bytes of header, four 4-byte targets and four 16-byte temporary
  // vectors: 16 + 16 + 64 = 96.
  std::uint32_t slotZero = recordAddress + 96;
  // The result pointer and the argument pointer below hold the same address, so a native's result
  // overwrites the first argument.
  EXPECT_EQ(word(0), slotZero) << "resultPtr";
  EXPECT_EQ(word(4), 8u) << "argCount";
  EXPECT_EQ(word(8), slotZero) << "argsPtr";
  EXPECT_EQ(word(12), 0u) << "vectorFixupCount";
  // The first argument, 0.5f, as its IEEE 754 bits. The next check reads slot 7, at byte 96 + 28 =
  // 124, which holds the last argument, 4.
  EXPECT_EQ(word(96), 0x3f000000u);
  EXPECT_EQ(word(96 + 7 * 4), 4u);
}

// The words are the full expected slot contents in order, including constants the wrapper adds
// itself. The name becomes part of the test name, so it must be unique and a valid identifier.
struct SlotCase {
  const char* name;
  void (*call)();
  std::vector<std::uint32_t> words;
};
void PrintTo(const SlotCase& c, std::ostream* out) {
  *out << c.name;
}

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one from NativeRecordTest.
class SlotEncodingTest : public NativeRecordTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotEncodingTest, EveryValueLandsInItsSlotAsItsBits) {
  GetParam().call();
  EXPECT_EQ(LastCall().error, "");
  EXPECT_EQ(LastWords(), GetParam().words);
}

// Worked values: -90 is -1.40625 * 2^6, so the exponent field is 127 + 6 = 133 and the word is
// 0xc2b40000; -255 is 2^32 - 255 = 0xffffff01; 0x447a0000 is 1000.0f and 0xc47a0000 is -1000.0f. A
// null out pointer shows up as a slot of 0. Words with no counterpart in the call, such as the 100
// after 0x55 or the 14 before the camera pointer, are supplied by the wrapper.
INSTANTIATE_TEST_SUITE_P(
    Encodings, SlotEncodingTest,
    ::testing::Values(
        SlotCase{"NoArgument", [] { TIMERA(); }, {}},
        SlotCase{"FloatsKeepTheirBits",
                 [] { SET_CAM_ROT(7, -90.0f, 1.0f, 0.0f); },
                 {7, 0xc2b40000, 0x3f800000, 0x00000000}},
        SlotCase{"NegativeIntegersAreTwosComplement",
                 [] { DRAW_RECT(0.0f, 0.0f, 2.0f, 2.0f, -1, -255, 0, 255); },
                 {0, 0, 0x40000000, 0x40000000, 0xffffffff, 0xffffff01, 0, 255}},
        SlotCase{"SpriteColoursOfMinusOneFillEveryBit",
                 [] { DRAW_SPRITE(0xabcd, 0.5f, 0.5f, 0.1f, 0.1f, 0.0f, -1, -1, -1, 230); },
                 {0xabcd, 0x3f000000, 0x3f000000, 0x3dcccccd, 0x3dcccccd, 0, 0xffffffff, 0xffffffff,
                  0xffffffff, 230}},
        SlotCase{"FiveFlagsAsFiveClearedWords",
                 [] { IS_AREA_OCCUPIED(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f); },
                 {0xbf800000, 0xbf800000, 0xbf800000, 0x3f800000, 0x3f800000, 0x3f800000, 0, 0, 1,
                  0, 0}},
        SlotCase{"BoolsAreClearedWords", [] { ACTIVATE_SCRIPTED_CAMS(true, false); }, {1, 0}},
        SlotCase{"ArmourAmountIsBuiltIn", [] { ADD_ARMOUR_TO_CHAR(0x55); }, {0x55, 100}},
        SlotCase{"CameraTypeIsBuiltIn", [] { CREATE_CAM(nullptr); }, {14, 0}},
        SlotCase{"ClosestCharRadiusAndFullWordIntegers",
                 [] { GET_CLOSEST_CHAR(1.0f, 2.0f, 3.0f, nullptr); },
                 {0x3f800000, 0x40000000, 0x40400000, 0x3f800000, 1, 1, 0}},
        SlotCase{"RandomFloatBounds",
                 [] { GENERATE_RANDOM_FLOAT_IN_RANGE(nullptr); },
                 {0xc47a0000, 0x447a0000, 0}},
        SlotCase{"GroundProbeFromHeight1000",
                 [] { GET_GROUND_Z_FOR_3D_COORD(3.0f, 4.0f, nullptr); },
                 {0x40400000, 0x40800000, 0x447a0000, 0}},
        SlotCase{"TimerRestartsFromZero", [] { SETTIMERA(); }, {0}},
        SlotCase{"PointAtTheGroundPlane",
                 [] { POINT_CAM_AT_COORD(9, 1.5f, -2.0f); },
                 {9, 0x3fc00000, 0xc0000000, 0}}),
    [](const ::testing::TestParamInfo<SlotCase>& test) { return test.param.name; });

TEST_F(NativeRecordTest, TextSlotHoldsTheAddressOfTheString) {
  // Kept in a variable so that the call and the expected word use the same pointer; two equal
  // literals need not share an address.
  const char* name = "cabaret";
  SET_TIMECYCLE_MODIFIER(name);
  EXPECT_EQ(LastWords(), std::vector<std::uint32_t>{
                             static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name))});
  EXPECT_EQ(LastCall().slots[0].text, "cabaret");
}

TEST_F(NativeRecordTest, SixteenArgumentsFillEverySlot) {
  // Sixteen different values, so a dropped, repeated or swapped slot changes the result.
  InvokeNative<void>(0x1234u, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 1; i <= 16; ++i) {
    expected.push_back(i);
  }
  EXPECT_EQ(LastWords(), expected);
}

TEST_F(NativeRecordTest, UnknownHashIsAnErrorAndLeavesTheRecordAsItWas) {
  // Nothing answers this hash, so slot zero still holds the argument -7 and the call decodes that
  // as its result.
  std::int32_t result = InvokeNative<std::int32_t>(0xdeadbeefu, std::int32_t{-7});
  EXPECT_EQ(result, -7);
  EXPECT_EQ(LastCall().info, nullptr);
  EXPECT_EQ(LastCall().error, "unknown native");
}

// A known native given the wrong number of arguments is not handed to its
// answer: the record stays as the plug-in filled it.
TEST_F(NativeRecordTest, WrongArgumentCountIsAnErrorAndNotAnswered) {
  bool answered = false;
  host.Handle("TIMERA", [&](sim::NativeCall& call) {
    answered = true;
    // Were the answer run, it would overwrite slot zero with 5 and the call would return that
    // instead of the argument 9.
    call.Return(5u);
  });
  // Goes past the TIMERA wrapper, which takes no argument, to send its hash with one argument too
  // many.
  std::uint32_t result = InvokeNative<std::uint32_t>(0x45c8c188u, std::uint32_t{9});
  EXPECT_FALSE(answered);
  EXPECT_EQ(result, 9u);
  ASSERT_NE(LastCall().info, nullptr);
  EXPECT_EQ(LastCall().info->name, "TIMERA");
  EXPECT_EQ(LastCall().error, "expected 0 arguments, got 1");
  EXPECT_FALSE(LastCall().result.has_value());
}

struct BoolResultCase {
  std::uint32_t ped;  // the argument slot 0 carries into the call
  bool answer;        // the native writes only the lowest byte
  bool expected;
};
void PrintTo(const BoolResultCase& c, std::ostream* out) {
  *out << "ped " << c.ped << (c.answer ? " true" : " false");
}

class BoolResultTest : public NativeRecordTest,
                       public ::testing::WithParamInterface<BoolResultCase> {};

// The handle sits in slot zero when the answer overwrites that slot's lowest byte, so the upper
// three bytes of the result word are left over from the argument and the decoding must ignore
// them.
TEST_P(BoolResultTest, OnlyTheLowestByteCounts) {
  // GetParam is a static member, so the lambda can call it without capturing this.
  host.Handle("IS_CHAR_IN_ANY_CAR",
              [](sim::NativeCall& call) { call.ReturnBool(GetParam().answer); });
  EXPECT_EQ(IS_CHAR_IN_ANY_CAR(GetParam().ped), GetParam().expected);
}

// Handle 0x12345601 answered false leaves 0x12345600: not zero as a word, but its lowest byte is
// 0, so the result must be false. Handle 0x12345600 answered true becomes 0x12345601 and gives
// true.
INSTANTIATE_TEST_SUITE_P(UpperBytesKeepTheHandle, BoolResultTest,
                         ::testing::Values(BoolResultCase{0x12345600, false, false},
                                           BoolResultCase{0x12345601, false, false},
                                           BoolResultCase{0x12345600, true, true},
                                           BoolResultCase{0, true, true},
                                           BoolResultCase{0, false, false}));

TEST_F(NativeRecordTest, ResultsWithoutArgumentsAreReadFromSlotZeroAsUnsigned) {
  // 2147483648 is 2^31, which a signed reading would turn negative. The answer of -3 below checks
  // the opposite case, a result that has to stay signed.
  host.Handle("TIMERA", [](sim::NativeCall& call) { call.Return(2147483648u); });
  host.Handle("GET_PLAYER_ID", [](sim::NativeCall& call) { call.ReturnInt(-3); });
  EXPECT_EQ(TIMERA(), 2147483648u);
  EXPECT_EQ(GET_PLAYER_ID(), -3);
}

TEST_F(NativeRecordTest, OutArgumentsAreWrittenBeforeTheCallReturns) {
  // The indexes are slot numbers: slot 0 carries the camera, and slots 1 to 3 carry the addresses
  // of x, y and z.
  host.Handle("GET_CAM_POS", [](sim::NativeCall& call) {
    call.WriteFloat(1, 1.5f);
    call.WriteFloat(2, -2.0f);
    call.WriteFloat(3, 1000.0f);
  });
  float x = 0.0f, y = 0.0f, z = 0.0f;
  GET_CAM_POS(3, &x, &y, &z);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(x), 0x3fc00000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(y), 0xc0000000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(z), 0x447a0000u);
  EXPECT_EQ(LastCall().slots[1].written, 0x3fc00000u);
}

// The host records two fix-ups whose targets overlap by two words: the words
// they share show which entry was copied last.
TEST_F(NativeRecordTest, FixupsCopyFromTheHighestEntryDownAndLeaveTheFourthWord) {
  // Entry 1 goes first and fills words 0 to 2 with b0, b1, b2; entry 0 then fills words 1 to 3
  // with a0, a1, a2, giving b0, a0, a1, a2. Copying upwards would leave b1 and b2 in words 1 and
  // 2. Word 4 stays 0 because a3, the fourth word of entry 0, is not copied.
  std::array<std::uint32_t, 6> target{0, 0, 0, 0, 0, 0xcafe};
  host.Handle("GET_CHAR_COORDINATES", [&](sim::NativeCall& call) {
    NativeContext& record = call.Context();
    record.vectorFixupCount = 2;
    record.vectorTargets[0] = &target[1];
    record.vectorTargets[1] = &target[0];
    record.vectorTemps[0] = NativeVector{0xa0, 0xa1, 0xa2, 0xa3};
    record.vectorTemps[1] = NativeVector{0xb0, 0xb1, 0xb2, 0xb3};
  });
  GET_CHAR_COORDINATES(1, nullptr, nullptr, nullptr);
  EXPECT_EQ(target, (std::array<std::uint32_t, 6>{0xb0, 0xa0, 0xa1, 0xa2, 0, 0xcafe}));
}

// Pairs the count found in the record with the number of entries that may be copied, which is the
// smaller of that count and 4.
struct OverReportCase {
  std::uint32_t reported;
  std::uint32_t copied;
};
void PrintTo(const OverReportCase& c, std::ostream* out) {
  *out << "reported " << c.reported;
}

class CopyBackTest : public ::testing::TestWithParam<OverReportCase> {};

// Entry i writes its index into words[i]; temps beyond the record's four would
// be read from the argument slots, which point at a canary.
TEST_P(CopyBackTest, CopiesAtMostTheFourEntriesTheRecordHoldsAndEndsAtZero) {
  std::array<std::array<std::uint32_t, 4>, 4> words{};
  std::array<std::uint32_t, 4> canary{};
  NativeContext record{};
  for (std::uint32_t i = 0; i < 4; ++i) {
    record.vectorTargets[i] = words[i].data();
    // Values start at 1 so that 0 can mean untouched, and 0xdead marks the fourth word, which must
    // not reach a target.
    record.vectorTemps[i] = NativeVector{i + 1, i + 1, i + 1, 0xdead};
  }
  for (std::uint32_t& slot : record.argSlots) {
    slot = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(canary.data()));
  }
  record.vectorFixupCount = GetParam().reported;
  CopyBackVectors(record);

  // The count is used up by the copy, so a second pass over the same record would find nothing to
  // do.
  EXPECT_EQ(record.vectorFixupCount, 0u);
  EXPECT_EQ(canary, (std::array<std::uint32_t, 4>{}));
  for (std::uint32_t i = 0; i < 4; ++i) {
    // With a count of 1, words[0] becomes 1, 1, 1, 0 and the other three stay zero; with 5, all
    // four entries are filled.
    std::uint32_t expected = i < GetParam().copied ? i + 1 : 0;
    EXPECT_EQ(words[i], (std::array<std::uint32_t, 4>{expected, expected, expected, 0})) << i;
  }
}

// 0xffffffff would be -1 if read as signed and might then copy nothing; the expected 4 copies tell
// the two readings apart.
INSTANTIATE_TEST_SUITE_P(Counts, CopyBackTest,
                         ::testing::Values(OverReportCase{0, 0}, OverReportCase{1, 1},
                                           OverReportCase{4, 4}, OverReportCase{5, 4},
                                           OverReportCase{255, 4}, OverReportCase{0xffffffff, 4}));

class RealCallFixupTest : public NativeRecordTest,
                          public ::testing::WithParamInterface<OverReportCase> {};

// Through a real wrapper call: the host records the fix-ups, entry i aimed at
// targets[i], and the plug-in copies each back before the call returns.
TEST_P(RealCallFixupTest, EveryRecordedFixupIsCopiedBack) {
  // The fourth word of each target is preset, so an overrun by one word is visible.
  std::array<std::array<std::uint32_t, 4>, 4> targets{};
  for (auto& target : targets) {
    target[3] = 0xcafe;
  }
  host.Handle("GET_CHAR_COORDINATES", [&](sim::NativeCall& call) {
    NativeContext& record = call.Context();
    for (std::uint32_t i = 0; i < 4; ++i) {
      record.vectorTargets[i] = targets[i].data();
      // Entry 2, for example, holds 0x30, 0x31, 0x32. Each entry and component has its own value,
      // so a mix-up between entries or words shows.
      record.vectorTemps[i] =
          NativeVector{0x10 * (i + 1), 0x10 * (i + 1) + 1, 0x10 * (i + 1) + 2, 0xdead};
    }
    record.vectorFixupCount = GetParam().reported;
  });
  GET_CHAR_COORDINATES(1, nullptr, nullptr, nullptr);
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::array<std::uint32_t, 4> expected{0, 0, 0, 0xcafe};
    if (i < GetParam().copied) {
      expected = {0x10 * (i + 1), 0x10 * (i + 1) + 1, 0x10 * (i + 1) + 2, 0xcafe};
    }
    EXPECT_EQ(targets[i], expected) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, RealCallFixupTest,
                         ::testing::Values(OverReportCase{0, 0}, OverReportCase{1, 1},
                                           OverReportCase{2, 2}, OverReportCase{4, 4},
                                           OverReportCase{5, 4}));

}  // namespace
