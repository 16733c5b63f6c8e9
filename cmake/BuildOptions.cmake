# Build options beyond the build type: the debug check of the position
# record, and the speed options of the engine's own builds.

# VARNO_CHECK_POSITION: check the whole position record (board, piece lists,
# keys, material) after every make and unmake, and abort on a fault.  Far
# too slow for play; the sanitizer build of the test run turns it on.
option(VARNO_CHECK_POSITION "Check the position record after every make and unmake" OFF)
if(VARNO_CHECK_POSITION)
  add_compile_definitions(VARNO_CHECK_POSITION)
endif()

# VARNO_NATIVE: code for the processor of the building machine
# (-march=native); the binary may not run on another machine.
option(VARNO_NATIVE "Build for this machine's processor (-march=native)" OFF)
if(VARNO_NATIVE)
  add_compile_options(-march=native)
endif()

# VARNO_LTO: link-time optimisation across the whole engine.
option(VARNO_LTO "Link-time optimisation" OFF)
if(VARNO_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT varno_ipo_ok OUTPUT varno_ipo_output LANGUAGES CXX)
  if(NOT varno_ipo_ok)
    message(FATAL_ERROR "VARNO_LTO: link-time optimisation not supported: ${varno_ipo_output}")
  endif()
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
endif()

# VARNO_PGO: profile-guided optimisation in two builds.  "generate" builds
# an instrumented engine that writes its profile into VARNO_PGO_DIR when it
# runs; "use" builds with that profile.  tools/pgo-build.sh does both,
# training on the search benchmark.
set(VARNO_PGO "" CACHE STRING "Profile-guided optimisation: empty, generate or use")
set(VARNO_PGO_DIR "${CMAKE_BINARY_DIR}/pgo-profile" CACHE PATH "Where the profile is written and read")
if(VARNO_PGO STREQUAL "generate")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fprofile-generate -fprofile-update=atomic "-fprofile-dir=${VARNO_PGO_DIR}")
    add_link_options(-fprofile-generate -fprofile-update=atomic)
  else()
    add_compile_options("-fprofile-generate=${VARNO_PGO_DIR}")
    add_link_options("-fprofile-generate=${VARNO_PGO_DIR}")
  endif()
elseif(VARNO_PGO STREQUAL "use")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fprofile-use -fprofile-partial-training -Wno-missing-profile
                        "-fprofile-dir=${VARNO_PGO_DIR}")
  else()
    add_compile_options("-fprofile-use=${VARNO_PGO_DIR}/default.profdata")
  endif()
elseif(VARNO_PGO)
  message(FATAL_ERROR "VARNO_PGO must be empty, generate or use, not '${VARNO_PGO}'")
endif()
