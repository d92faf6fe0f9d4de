# Fails when a file of the core libraries includes anything but the C++
# standard library and other core files: no Qt header, no platform header,
# no form header, no POSIX or system header. Run with -DSOURCE_DIR=<repo>.
file(GLOB CORE_FILES ${SOURCE_DIR}/configurator/*/core/*)
# Each core folder's CMakeLists.txt is the build's, not the core's.
list(FILTER CORE_FILES EXCLUDE REGEX "/CMakeLists\\.txt$")
set(FAULTS "")
foreach(path IN LISTS CORE_FILES)
  file(STRINGS ${path} LINES REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS LINES)
    if(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
      # Standard C++ headers are lower-case names without a folder or an
      # extension (<cstdint>, <string_view>).
      if(NOT CMAKE_MATCH_1 MATCHES "^[a-z_0-9]+$")
        string(APPEND FAULTS "${path}: ${line}\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      if(NOT CMAKE_MATCH_1 MATCHES "^[A-Za-z_0-9]+/core/[A-Za-z_0-9]+\\.h$")
        string(APPEND FAULTS "${path}: ${line}\n")
      endif()
    else()
      string(APPEND FAULTS "${path}: ${line}\n")
    endif()
  endforeach()
endforeach()
list(LENGTH CORE_FILES COUNT)
if(COUNT EQUAL 0)
  message(FATAL_ERROR "No core files found under ${SOURCE_DIR}/configurator/*/core/")
endif()
if(FAULTS)
  message(FATAL_ERROR "Core files may include only the C++ standard library and other core files:\n${FAULTS}")
endif()
message(STATUS "${COUNT} core files include only the standard library and the core")
