# Sanitized builds. HALVENOR_SANITIZE instruments every target of the build
# (plug-in, host, tests) with AddressSanitizer and UndefinedBehaviorSanitizer,
# stopping at the first report. HALVENOR_FUZZ (clang) adds libFuzzer's coverage
# to the same targets and builds the fuzzers; halvenor_without_fuzz_coverage
# takes it off the substitute host and the host fuzzer's harness, unless
# HALVENOR_FUZZ_HOST_COVERAGE keeps it: docs/robustness.md has both measured.
option(HALVENOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(HALVENOR_FUZZ "Build the libFuzzer target (clang; implies HALVENOR_SANITIZE)" OFF)
option(HALVENOR_FUZZ_HOST_COVERAGE "Fuzzer coverage from the substitute host as well" OFF)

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

function(halvenor_without_fuzz_coverage target)
  if(HALVENOR_FUZZ AND NOT HALVENOR_FUZZ_HOST_COVERAGE)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# clang links the sanitizer runtimes into executables only: a shared object
# built with them leaves the runtime's symbols for the program to supply.
if(HALVENOR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(HALVENOR_SHARED_UNDEFINED_OK ON)
else()
  set(HALVENOR_SHARED_UNDEFINED_OK OFF)
endif()
