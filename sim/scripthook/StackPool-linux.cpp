#include "sim/scripthook/StackPool-linux.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#if HALVENOR_ASAN_FIBERS
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace sim {

namespace {

namespace ctx = boost::context;

struct GuardPage {
  const char* begin;
  const char* end;
  const GuardPage* next;
};

// Every stack's guard page, the newest first; never shortened, so that a
// signal handler may walk it at any moment.
std::atomic<const GuardPage*> guardPages{nullptr};

char* Bottom(const ctx::stack_context& stack) {
  return static_cast<char*>(stack.sp) - stack.size;
}

// A new stack above a page no access is allowed to; its lowest usable byte.
char* MapGuarded() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapping = mmap(nullptr, page + threadStackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) {
    throw std::bad_alloc();
  }
  char* guard = static_cast<char*>(mapping);
  if (mprotect(guard, page, PROT_NONE) != 0) {
    munmap(mapping, page + threadStackBytes);
    throw std::bad_alloc();
  }
  auto* noted = new GuardPage{.begin = guard, .end = guard + page, .next = guardPages.load()};
  guardPages.store(noted, std::memory_order_release);
#if HALVENOR_ASAN_FIBERS
  // The leak checker searches mapped memory only where it is told to: a
  // suspended body may hold the only pointer to what it allocated.
  __lsan_register_root_region(guard + page, threadStackBytes);
#endif
  return guard + page;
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
  char* bottom = nullptr;
  if (free_.empty()) {
    bottom = MapGuarded();
    std::memset(bottom, unwrittenStackByte, threadStackBytes);
  } else {
    bottom = free_.back();
    free_.pop_back();
  }
  ctx::stack_context stack;
  stack.size = threadStackBytes;
  stack.sp = bottom + threadStackBytes;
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

bool StackPool::IsGuardPage(const void* address) {
  const auto* at = static_cast<const char*>(address);
  for (const GuardPage* page = guardPages.load(std::memory_order_acquire); page != nullptr;
       page = page->next) {
    if (at >= page->begin && at < page->end) {
      return true;
    }
  }
  return false;
}

}  // namespace sim
