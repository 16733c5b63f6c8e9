# Build options beyond the build type: the debug check of the position
# record, and the speed options of the engine's own builds.

# VARNO_CHECK_POSITION: check the whole position record (board, piece lists,
# keys, material) after every make and unmake, and abort on a fault.  Far
# too slow for play; the sanitizer build of the test run turns it on.
option(VARNO_CHECK_POSITION "Check the position record after every make and unmake" OFF)
if(VARNO_CHECK_POSITION)
  add_compile_definitions(VARNO_CHECK_POSITION)
endif()
