# 32-bit Windows build of the plug-in, in the host's C++ ABI (Microsoft's).
# CMake drives clang's MinGW driver, which links with lld against the MinGW-w64
# runtime (its DLL start-up, DLL-local atexit and msvcrt imports); the objects
# themselves are compiled for the msvc target: see HALVENOR_MSVC_ABI_FLAGS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-windows-gnu)
set(CMAKE_SYSROOT /usr/i686-w64-mingw32)

# libgcc of the MinGW cross compiler (g++-mingw-w64-i686), whatever its version.
file(GLOB mingwGccDirs LIST_DIRECTORIES true /usr/lib/gcc/i686-w64-mingw32/*-win32)
list(GET mingwGccDirs 0 mingwGccDir)

# A later --target wins: compile for the Microsoft ABI; SSE2 so that single
# precision rounds at every step, as in the linux32 build.
set(HALVENOR_MSVC_ABI_FLAGS --target=i686-pc-windows-msvc -msse2)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -L${mingwGccDir} -nostdlib++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${mingwGccDir}")

# Only what the plug-in names itself: the driver adds the runtime and kernel32.
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries every target links")

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
