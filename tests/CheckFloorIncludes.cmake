# Fails when a file of the programs includes a header of a higher floor.
# Floors, lowest first: platform, the cores, shared state, the build
# variants, the elements, the subsystems (one floor), the shell. A form's
# generated header is Qt only and is included by the glue of the subsystems
# and the shell. The launcher stands on the platform; the tools library
# includes only its own headers. The cores are held by a check of their own.
# Run with -DSOURCE_DIR=<repo>.
set(FLOOR_platform 0)
set(FLOOR_core 1)
set(FLOOR_state 2)
set(FLOOR_variants 3)
set(FLOOR_elements 4)
foreach(subsystem IN ITEMS stylesheet files comm adf print)
  set(FLOOR_${subsystem} 5)
endforeach()
set(FLOOR_shell 6)
set(FORM_FLOOR 5)

# The floor of an include's folder (core headers are "folder/core/Name.h"),
# or "" for a folder that is no floor.
function(floor_of include result)
  if(include MATCHES "^[A-Za-z_0-9]+/core/")
    set(${result} ${FLOOR_core} PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
    # The match is read in an if() of its own: an if() expands its
    # variables before it matches.
    if(include MATCHES "^([A-Za-z_0-9]+)/")
      if(DEFINED FLOOR_${CMAKE_MATCH_1})
        set(${result} ${FLOOR_${CMAKE_MATCH_1}} PARENT_SCOPE)
      endif()
    endif()
  endif()
endfunction()

set(FAULTS "")
set(COUNT 0)

# Checks the quoted includes of the files given against the floor given.
# Includes without a folder are the file's own folder's.
function(check_files floor allow_forms)
  list(LENGTH ARGN files)
  math(EXPR count "${COUNT} + ${files}")
  set(COUNT ${count} PARENT_SCOPE)
  foreach(path IN LISTS ARGN)
    file(STRINGS ${path} LINES REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS LINES)
      string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" include "${line}")
      if(NOT include MATCHES "/")
        if(include MATCHES "^ui_" AND NOT allow_forms)
          string(APPEND FAULTS "${path}: ${line}\n")
        endif()
        continue()
      endif()
      floor_of(${include} included)
      if(included STREQUAL "" OR included GREATER floor)
        string(APPEND FAULTS "${path}: ${line}\n")
      endif()
    endforeach()
  endforeach()
  set(FAULTS "${FAULTS}" PARENT_SCOPE)
endfunction()

file(GLOB FILES ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
check_files(${FLOOR_platform} FALSE ${FILES})
foreach(folder IN ITEMS state variants elements stylesheet files comm adf print shell)
  file(GLOB FILES ${SOURCE_DIR}/configurator/${folder}/*.h ${SOURCE_DIR}/configurator/${folder}/*.cpp)
  if(NOT FILES)
    message(FATAL_ERROR "No files found under ${SOURCE_DIR}/configurator/${folder}/")
  endif()
  if(FLOOR_${folder} GREATER_EQUAL FORM_FLOOR)
    check_files(${FLOOR_${folder}} TRUE ${FILES})
  else()
    check_files(${FLOOR_${folder}} FALSE ${FILES})
  endif()
endforeach()
check_files(${FLOOR_shell} FALSE ${SOURCE_DIR}/configurator/main.cpp)
file(GLOB FILES ${SOURCE_DIR}/launcher/*.h ${SOURCE_DIR}/launcher/*.cpp)
check_files(${FLOOR_platform} TRUE ${FILES})
# The tools library links nothing of the programs: no folder at all.
file(GLOB FILES ${SOURCE_DIR}/toolslib/*.h ${SOURCE_DIR}/toolslib/*.cpp)
check_files(-1 FALSE ${FILES})

if(FAULTS)
  message(FATAL_ERROR "A file includes only its own floor and those below:\n${FAULTS}")
endif()
message(STATUS "${COUNT} files include only their own floor and those below")
