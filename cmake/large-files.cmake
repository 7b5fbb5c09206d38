# 32-bit builds: off_t, stat and the file calls in 64 bits, so that a trace of
# 2 GiB or more opens, seeks, stats and flushes (glibc and MinGW-w64 alike).
add_compile_definitions(_FILE_OFFSET_BITS=64)
