# Every build's warning set, as errors, and float arithmetic left unfused so
# that each single-precision step rounds as written.
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
add_compile_options(-Wall -Wextra -Wshadow -ffp-contract=off)
