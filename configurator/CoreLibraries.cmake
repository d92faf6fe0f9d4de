# The core: codecs and protocol logic over bytes and texts. Each subsystem's
# core/ folder is a library of its own, quillet_<name>_core, that links the
# standard library and the other cores it includes, nothing else, so that
# neither it nor its tests can reach a widget. This file needs no Qt: the
# program build includes it from the configurator, the fuzz build alone
# (which sets its instrumentation as directory options first).

# quillet_core_library(NAME SOURCES file... [DEPENDS core...])
# Makes quillet_<NAME>_core of the files listed, in the calling core/
# folder. DEPENDS are the cores whose headers it includes (quillet_<x>_core),
# linked publicly. A folder of headers alone makes an interface library.
function(quillet_core_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;DEPENDS")
  set(target quillet_${name}_core)
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
  else()
    add_library(${target} INTERFACE ${ARG_SOURCES})
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# Lowest floor first. The build folders are the same in either build.
set(QUILLET_CORE_FOLDERS records elements comm files adf print stylesheet)
foreach(folder IN LISTS QUILLET_CORE_FOLDERS)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/${folder}/core ${CMAKE_BINARY_DIR}/configurator/${folder}/core)
endforeach()

# Every core together, for a user of several.
add_library(quillet_core INTERFACE)
foreach(folder IN LISTS QUILLET_CORE_FOLDERS)
  target_link_libraries(quillet_core INTERFACE quillet_${folder}_core)
endforeach()
