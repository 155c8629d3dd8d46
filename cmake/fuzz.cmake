# With CVN_FUZZ every library is built for coverage-guided fuzzing under ASan and UBSan, and tests/fuzz adds one
# libFuzzer program a reader. Only clang has libFuzzer; clang 16 is the first that compiles our code with libstdc++ 12.
if(NOT CVN_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CVN_FUZZ needs clang (the fuzz preset uses clang++-16)")
endif()

# Fast enough to find much in a few minutes, yet with whole stacks.
set(CMAKE_CXX_FLAGS_DEBUG "-g1 -O1")
set(CMAKE_C_FLAGS_DEBUG "-g1 -O1")
# The warnings that the code is held to are those of g++; clang's own would stop the build for nothing.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    -D_GLIBCXX_ASSERTIONS -Wno-error -Wno-unknown-warning-option)
add_link_options(-fsanitize=address,undefined)
