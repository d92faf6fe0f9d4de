# Fails when a file of a configuration program target includes a header of
# a core (#include "<name>/core/...") that the target neither is nor links
# directly as quillet_<name>_core: every core shares one include folder, so
# the compiler would not notice, and the declared links would stop saying
# which cores a library uses.
# Run with -DDECLARED=<build>/tests/DeclaredTargets.cmake.
cmake_minimum_required(VERSION 3.22)
include(${DECLARED})
set(FAULTS "")
set(CHECKED 0)
foreach(target IN LISTS TARGETS)
  foreach(path IN LISTS SOURCES_${target})
    if(NOT path MATCHES "\\.(cpp|h)$" OR NOT EXISTS ${path})
      continue()
    endif()
    math(EXPR CHECKED "${CHECKED} + 1")
    file(STRINGS ${path} LINES REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_0-9]+/core/")
    foreach(line IN LISTS LINES)
      string(REGEX REPLACE "^[^\"]*\"([A-Za-z_0-9]+)/core/.*" "quillet_\\1_core" core "${line}")
      if(NOT core STREQUAL target AND NOT core IN_LIST LINKS_${target})
        string(APPEND FAULTS "  ${path} (${target}): ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(CHECKED EQUAL 0)
  message(FATAL_ERROR "No source files of the configuration program's targets in ${DECLARED}")
endif()
if(FAULTS)
  message(FATAL_ERROR "These files include a core their target does not link; add the core to the target's links (DEPENDS):\n"
    "${FAULTS}")
endif()
message(STATUS "${CHECKED} files of the configuration program include only the cores their targets link")
