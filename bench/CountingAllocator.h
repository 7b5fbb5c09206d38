// Global operator new, counted: every allocation in the process, and those whose
// immediate caller is code of the loaded plug-in.
#pragma once

#include <cstdint>

struct AllocationCount {
  std::uint64_t total = 0;
  std::uint64_t fromPlugin = 0;
};

AllocationCount Allocations();
// Finds the plug-in's code among the loaded objects; call after loading it.
void LocatePluginCode();
