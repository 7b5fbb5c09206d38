#include "sim/scripthook/StackPool-linux.h"

#include <boost/context/fixedsize_stack.hpp>
#include <cstdint>
#include <cstring>

#if HALVENOR_ASAN_FIBERS
#include <sanitizer/asan_interface.h>
#endif

namespace sim {

namespace {

namespace ctx = boost::context;

char* Bottom(const ctx::stack_context& stack) {
  return static_cast<char*>(stack.sp) - stack.size;
}

// Whether the block is all pattern, word by word without an early exit so that
// the loop is vectorised, and unchecked by the sanitizers, which would check
// every load of a whole stack each time a thread ends.
__attribute__((no_sanitize("address", "undefined"))) bool IsUnwritten(const std::uint32_t* block,
                                                                      std::size_t words) {
  constexpr std::uint32_t patternWord = 0x01010101u * unwrittenStackByte;
  std::uint32_t differs = 0;
  for (std::size_t at = 0; at < words; ++at) {
    differs |= block[at] ^ patternWord;
  }
  return differs == 0;
}

// The lowest byte the last body wrote: below it the stack is still the pattern.
char* DeepestWritten(char* bottom, char* top) {
  constexpr std::size_t block = 4096;
  char* at = bottom;
  while (static_cast<std::size_t>(top - at) >= block &&
         IsUnwritten(reinterpret_cast<const std::uint32_t*>(at), block / 4)) {
    at += block;
  }
  while (at < top && *at == static_cast<char>(unwrittenStackByte)) {
    ++at;
  }
  return at;
}

}  // namespace

StackPool& StackPool::Instance() {
  static StackPool& pool = *new StackPool;
  return pool;
}

ctx::stack_context StackPool::Take() {
  if (free_.empty()) {
    ctx::stack_context stack = ctx::fixedsize_stack(threadStackBytes).allocate();
    std::memset(Bottom(stack), unwrittenStackByte, stack.size);
    return stack;
  }
  ctx::stack_context stack;
  stack.size = threadStackBytes;
  stack.sp = free_.back() + threadStackBytes;
  free_.pop_back();
  return stack;
}

void StackPool::Give(ctx::stack_context stack) {
  char* bottom = Bottom(stack);
  char* top = static_cast<char*>(stack.sp);
#if HALVENOR_ASAN_FIBERS
  // Frames the body left by switching away, not by returning, keep their
  // redzones poisoned.
  ASAN_UNPOISON_MEMORY_REGION(bottom, stack.size);
#endif
  char* deepest = DeepestWritten(bottom, top);
  std::memset(deepest, unwrittenStackByte, static_cast<std::size_t>(top - deepest));
  free_.push_back(bottom);
}

}  // namespace sim
