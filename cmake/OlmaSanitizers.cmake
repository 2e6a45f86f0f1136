# Sanitizer and fuzzing builds. They build only the tests that run under them (no plug-in).
#   OLMA_SANITIZE=address : AddressSanitizer + UndefinedBehaviorSanitizer
#   OLMA_SANITIZE=thread  : ThreadSanitizer
#   OLMA_FUZZ=ON          : libFuzzer targets too (clang, with OLMA_SANITIZE=address)

set(OLMA_SANITIZE "" CACHE STRING "Build for a sanitizer run: address (with undefined) or thread")
set_property(CACHE OLMA_SANITIZE PROPERTY STRINGS "" address thread)
option(OLMA_FUZZ "Build the libFuzzer targets (clang, with OLMA_SANITIZE=address)" OFF)

if(OLMA_SANITIZE STREQUAL "address")
    # Left shifts of negative values are defined by C++20 and by both compilers for every
    # standard; the framework's FLAC reader shifts every negative sample it decodes that way.
    set(OLMA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=shift-base -fno-sanitize-recover=undefined)
elseif(OLMA_SANITIZE STREQUAL "thread")
    set(OLMA_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT OLMA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "OLMA_SANITIZE must be empty, address or thread, not '${OLMA_SANITIZE}'")
endif()

if(OLMA_FUZZ)
    if(NOT OLMA_SANITIZE STREQUAL "address" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "OLMA_FUZZ needs clang and OLMA_SANITIZE=address")
    endif()
    list(APPEND OLMA_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()

if(OLMA_SANITIZER_FLAGS)
    add_compile_options(${OLMA_SANITIZER_FLAGS} -fno-omit-frame-pointer -g)
    add_link_options(${OLMA_SANITIZER_FLAGS})
endif()
