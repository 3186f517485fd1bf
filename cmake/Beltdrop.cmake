# Shared helpers for Beltdrop's targets.

# Warnings are errors on our own code only.
function(beltdrop_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12 reports false -Wrestrict errors on std::string concatenation at -O2/-O3 (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# The layering check runs before any game library compiles: an include that points
# upward (core -> ui) or an engine backend header outside src/engine fails the build.
# It re-runs whenever a source file changes.
file(GLOB_RECURSE _beltdrop_all_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/layering.stamp
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layering.stamp
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake ${_beltdrop_all_sources}
  COMMENT "Checking include layering")
add_custom_target(layering ALL DEPENDS ${CMAKE_BINARY_DIR}/layering.stamp)

# One static library per source folder: bd_<folder>, built from every .cpp below it.
function(beltdrop_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(bd_${folder} STATIC ${sources})
  target_include_directories(bd_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(bd_${folder} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  add_dependencies(bd_${folder} layering)
  beltdrop_warnings(bd_${folder})
endfunction()
