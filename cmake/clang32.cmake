# 32-bit Linux build with clang, for the fuzzer: same target flags as linux32.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/linux32.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
