// The thread bodies' stacks: whatever depth the last body wrote to, the next
// body finds every byte of its stack the pattern again, and a body that runs
// past the bottom faults in the page below instead of writing there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sim/scripthook/StackPool-linux.h"

namespace {

struct Written {
  std::size_t depth;  // bytes below the top where the writing begins
  std::size_t bytes;
  unsigned char value;
};

char* Bottom(const boost::context::stack_context& stack) {
  return static_cast<char*>(stack.sp) - stack.size;
}

TEST(StackPool, AReusedStackIsThePatternAgainHoweverDeepTheLastBodyWrote) {
  sim::StackPool& pool = sim::StackPool::Instance();
  const std::size_t size = sim::threadStackBytes;
  for (const Written& w : std::vector<Written>{
           {64, 64, 0x00},                         // a shallow body
           {4096 + 3, 5, 0x11},                    // across a block boundary
           {size / 2, 1, 0xff},                    // one byte half way down
           {size, 1, 0x00},                        // the very bottom byte
           {size, size, 0x00},                     // the whole stack
           {2048, 2048, sim::unwrittenStackByte},  // the pattern itself
       }) {
    boost::context::stack_context stack = pool.Take();
    ASSERT_EQ(stack.size, size);
    std::memset(static_cast<char*>(stack.sp) - w.depth, w.value, w.bytes);
    pool.Give(stack);
    boost::context::stack_context again = pool.Take();
    EXPECT_EQ(again.sp, stack.sp) << "the stack is reused";
    const char* bottom = Bottom(again);
    EXPECT_TRUE(
        std::all_of(bottom, bottom + again.size,
                    [](char byte) { return byte == static_cast<char>(sim::unwrittenStackByte); }))
        << "written " << w.bytes << " bytes from " << w.depth << " below the top";
    pool.Give(again);
  }
}

TEST(StackPool, ThePageBelowEveryStackIsTheGuardAndFaults) {
  sim::StackPool& pool = sim::StackPool::Instance();
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Two at once: the second is new, not the one given back above.
  boost::context::stack_context first = pool.Take();
  boost::context::stack_context second = pool.Take();
  for (const boost::context::stack_context& stack : {first, second}) {
    char* bottom = Bottom(stack);
    EXPECT_TRUE(sim::StackPool::IsGuardPage(bottom - 1));
    EXPECT_TRUE(sim::StackPool::IsGuardPage(bottom - page));
    EXPECT_FALSE(sim::StackPool::IsGuardPage(bottom));
    EXPECT_FALSE(sim::StackPool::IsGuardPage(bottom - page - 1));
    EXPECT_FALSE(sim::StackPool::IsGuardPage(static_cast<char*>(stack.sp) - 1));
    EXPECT_DEATH(*static_cast<volatile char*>(bottom - 1) = 0, "");
  }
  pool.Give(second);
  pool.Give(first);
}

}  // namespace
