/*
 * Replaces the global allocation operators with versions that count and then use malloc and free.
 * The throwing and the nothrow forms of new both go through Count, which compares the caller's
 * address with the plug-in's executable range. That range is empty until LocatePluginCode has
 * found it, so until then only the total grows.
 */
#include "bench/CountingAllocator.h"

#include <link.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

AllocationCount counted;
std::uintptr_t pluginBegin = 0;
std::uintptr_t pluginEnd = 0;

void Count(const void* caller) {
  ++counted.total;
  auto address = reinterpret_cast<std::uintptr_t>(caller);
  if (address >= pluginBegin && address < pluginEnd) {
    ++counted.fromPlugin;
  }
}

// A request for 0 bytes becomes 1, because malloc(0) may return null, which here has to mean
// failure.
void* Allocate(std::size_t bytes, const void* caller) {
  Count(caller);
  void* memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return memory;
}

// Returning 0 lets dl_iterate_phdr go on to the next object, and 1 ends the search. A name without
// a slash, such as the main program's empty one, is passed over.
int FindPlugin(dl_phdr_info* info, std::size_t, void*) {
  const char* slash = std::strrchr(info->dlpi_name, '/');
  if (slash == nullptr || std::strcmp(slash + 1, "halvenor.so") != 0) {
    return 0;
  }
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
      pluginBegin = info->dlpi_addr + segment.p_vaddr;
      pluginEnd = pluginBegin + segment.p_memsz;
    }
  }
  return 1;
}

}  // namespace

AllocationCount Allocations() {
  return counted;
}

// Clearing the range first keeps a former load's addresses from matching if the plug-in is not
// found.
void LocatePluginCode() {
  pluginBegin = pluginEnd = 0;
  dl_iterate_phdr(FindPlugin, nullptr);
}

void* operator new(std::size_t bytes) {
  // The return address is taken in the operator itself; taken inside Allocate, it could point back
  // into this operator.
  return Allocate(bytes, __builtin_return_address(0));
}
void* operator new[](std::size_t bytes) {
  return Allocate(bytes, __builtin_return_address(0));
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  Count(__builtin_return_address(0));
  return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  Count(__builtin_return_address(0));
  return std::malloc(bytes == 0 ? 1 : bytes);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
