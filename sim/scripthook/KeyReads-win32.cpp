/*
 * Diverts a loaded 32-bit module's key reads by overwriting one entry of its import address table.
 * FindImport walks the module's headers to that entry, and RecordKeyReads puts
 * RecordedGetKeyState's address there.
 */
#include "sim/scripthook/KeyReads-win32.h"

#include <cstring>
#include <stdexcept>

#include "sim/scripthook/Host.h"

namespace sim {

namespace {

SHORT WINAPI RecordedGetKeyState(int virtualKey) {
  // This call goes through the runner's own import, which stays as it was, so it reaches user32
  // and does not recurse.
  SHORT state = GetKeyState(virtualKey);
  Host& host = Host::Instance();
  host.Record(KeyEvent{host.Frame(), virtualKey, state});
  return state;
}

template <typename T>
T* At(HMODULE module, DWORD rva) {
  // A module handle is its load address, and an RVA counts bytes from there.
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

IMAGE_THUNK_DATA32* FindImport(HMODULE module, const char* library, const char* name) {
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(module);
  auto* headers = At<IMAGE_NT_HEADERS32>(module, dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) {
    return nullptr;
  }
  for (auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name != 0;
       ++entry) {
    if (_stricmp(At<char>(module, entry->Name), library) != 0) {
      continue;
    }
    // The loader has overwritten FirstThunk with addresses, so names are read from
    // OriginalFirstThunk. The two arrays run in parallel: the third name belongs to the third
    // address.
    auto* names = At<IMAGE_THUNK_DATA32>(module, entry->OriginalFirstThunk);
    auto* addresses = At<IMAGE_THUNK_DATA32>(module, entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      // An import by ordinal holds a number where the others hold the RVA of a name, so following
      // it would read a wrong address.
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) {
        continue;
      }
      auto* byName = At<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0) {
        return addresses;
      }
    }
  }
  return nullptr;
}

}  // namespace

void RecordKeyReads(HMODULE module) {
  IMAGE_THUNK_DATA32* slot = FindImport(module, "USER32.dll", "GetKeyState");
  if (slot == nullptr) {
    return;
  }
  DWORD protection = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) {
    throw std::runtime_error("cannot write the plug-in's import of GetKeyState");
  }
  slot->u1.Function = reinterpret_cast<DWORD>(&RecordedGetKeyState);
  // Puts the page's former protection back. The last argument must not be null, or the call fails,
  // so the variable is reused to take the old value.
  VirtualProtect(slot, sizeof *slot, protection, &protection);
}

}  // namespace sim
