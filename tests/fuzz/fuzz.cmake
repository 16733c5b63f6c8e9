# libFuzzer targets (clang only): configure a separate build directory with
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVARNO_FUZZ=ON -DVARNO_BUILD_TESTS=OFF
# The whole tree is then compiled with coverage instrumentation and
# AddressSanitizer + UndefinedBehaviorSanitizer (every undefined-behaviour
# report is fatal, so the fuzzer stops on it), and every tests/fuzz/*.cpp
# becomes an executable fuzz_<name>; its seed corpus is
# tests/fuzz/corpus/<name>/.  The normal builds are not affected.
option(VARNO_FUZZ "Build the libFuzzer targets of tests/fuzz (clang only)" OFF)

# One executable per source file, linked with libFuzzer's main.
set(VARNO_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
function(varno_add_fuzz_targets)
  file(GLOB sources CONFIGURE_DEPENDS ${VARNO_FUZZ_DIR}/*.cpp)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src})
    target_link_libraries(fuzz_${name} PRIVATE varno_front)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()

if(VARNO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VARNO_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(VARNO_SANITIZE)
    message(FATAL_ERROR "VARNO_FUZZ brings its own sanitizers: leave VARNO_SANITIZE empty")
  endif()
  set(VARNO_FUZZ_SANITIZERS address,undefined)
  add_compile_options(-fsanitize=fuzzer-no-link,${VARNO_FUZZ_SANITIZERS}
                      -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${VARNO_FUZZ_SANITIZERS})
  # The targets need varno_front, which the top directory defines later.
  cmake_language(DEFER CALL varno_add_fuzz_targets)
endif()
