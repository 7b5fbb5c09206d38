// The recorder build writes each native's name from its own table, as the
// host's trace writes it from the catalogue: the two must agree.
#include <gtest/gtest.h>

#include <string_view>

#include "recorder/NativeNames.h"
#include "sim/scripthook/NativeCatalogue.h"

namespace {

TEST(RecorderNames, EveryNativeOfTheCatalogueHasItsNameInTheRecorder) {
  for (const sim::NativeInfo& info : sim::NativeCatalogue()) {
    const char* name = NativeNameOf(info.hash);
    ASSERT_NE(name, nullptr) << info.name << " is missing from the recorder's names";
    EXPECT_EQ(std::string_view(name), info.name);
  }
}

}  // namespace
