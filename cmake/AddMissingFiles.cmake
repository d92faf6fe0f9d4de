# Copies into DESTINATION each file and folder of SOURCE that DESTINATION
# lacks, at the same place under it. Whatever DESTINATION already holds under
# a name (the user's saved configuration, an edited style sheet, a folder or
# a link) stays as it is; a file the user deleted comes back.
#
# cmake -DSOURCE=folder -DDESTINATION=folder -P AddMissingFiles.cmake

if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "AddMissingFiles: no folder ${SOURCE}")
endif()
if(NOT DESTINATION)
  message(FATAL_ERROR "AddMissingFiles: no DESTINATION given")
endif()
if(NOT EXISTS "${DESTINATION}")
  file(MAKE_DIRECTORY "${DESTINATION}")
endif()

# Parents come before their contents in the sorted list.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT entries)
foreach(entry IN LISTS entries)
  set(from "${SOURCE}/${entry}")
  set(to "${DESTINATION}/${entry}")
  # A link counts as present, even one that leads nowhere: nothing is
  # written through it.
  if(EXISTS "${to}" OR IS_SYMLINK "${to}")
    continue()
  endif()
  get_filename_component(parent "${to}" DIRECTORY)
  if(NOT IS_DIRECTORY "${parent}")
    # The user put something else in place of the folder: theirs to keep.
    continue()
  endif()
  if(IS_DIRECTORY "${from}")
    file(MAKE_DIRECTORY "${to}")
  else()
    file(COPY_FILE "${from}" "${to}")
    message(STATUS "Added ${entry}")
  endif()
endforeach()
