// The deleting destructor of the thread references the global operator delete.
// The plug-in links no C++ runtime, so the forms it needs forward to free.
#include <stddef.h>

extern "C" void free(void* memory);

void operator delete(void* memory) noexcept {
  free(memory);
}
void operator delete(void* memory, size_t) noexcept {
  free(memory);
}
