# Sanitized builds. HALVENOR_SANITIZE instruments every target of the build
# (plug-in, host, tests) with AddressSanitizer and UndefinedBehaviorSanitizer,
# stopping at the first report. HALVENOR_FUZZ (clang) adds libFuzzer's coverage
# to the same targets and builds the fuzzer.
option(HALVENOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(HALVENOR_FUZZ "Build the libFuzzer target (clang; implies HALVENOR_SANITIZE)" OFF)

if(HALVENOR_FUZZ)
  set(HALVENOR_SANITIZE ON)
endif()

if(HALVENOR_SANITIZE)
  # GCC leaves float-cast-overflow out of "undefined"; clang has it in. The
  # vptr check needs type information, which the plug-in's objects lack.
  set(halvenor_sanitizers -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize=vptr -fno-sanitize-recover=all)
  add_compile_options(${halvenor_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${halvenor_sanitizers})
  # Lets the host annotate its fiber switches for AddressSanitizer.
  add_compile_definitions(HALVENOR_ASAN_FIBERS=1)
endif()

if(HALVENOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# clang links the sanitizer runtimes into executables only: a shared object
# built with them leaves the runtime's symbols for the program to supply.
if(HALVENOR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(HALVENOR_SHARED_UNDEFINED_OK ON)
else()
  set(HALVENOR_SHARED_UNDEFINED_OK OFF)
endif()
