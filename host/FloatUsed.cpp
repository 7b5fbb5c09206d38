// Microsoft-mode objects that use floating point reference _fltused, which the
// Microsoft runtime defines; the MinGW-w64 runtime the DLL links with does not.
extern "C" int _fltused = 0;
