# Fails when a global that a header of the configuration program declares
# could leak from one test into the next: every variable that is not const,
# declared in a header of configurator/<folder>/ (its core/ included) as
# extern, inline or static (a class's static member), must be named in that
# folder's reset, a <Name>State.cpp file beside it (globals that start from
# the build's table are reset by the variant, variants/Variant*.cpp); and
# every Reset<Name>State() a header declares must be called by the test
# support's ResetProgramState, a core folder's by its folder's reset. A
# global that a function called there puts back is named in a comment beside
# the call. Run with -DSOURCE_DIR=<repo>.
set(CONFIGURATOR ${SOURCE_DIR}/configurator)
set(PROGRAM_STATE ${SOURCE_DIR}/tests/support/ProgramState.cpp)
set(IDENTIFIER "[A-Za-z_][A-Za-z_0-9]*")
# Stands for ';' in a file's text, so that its statements can be list items.
string(ASCII 1 END)

# The text of a C++ file without its comments.
function(code_of result path)
  file(READ ${path} text)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Whether name appears as a whole word in one of the files.
function(named_in result name)
  set(found FALSE)
  foreach(path IN LISTS ARGN)
    file(READ ${path} text)
    if(text MATCHES "(^|[^A-Za-z_0-9])${name}([^A-Za-z_0-9]|$)")
      set(found TRUE)
      break()
    endif()
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# The names of the variables, not const, that a header declares extern,
# inline or static; a declaration may span lines and name several.
function(mutable_globals result header)
  code_of(text ${header})
  string(REPLACE ";" "${END}" text "${text}")
  string(REGEX MATCHALL "(^|\n)[ \t]*(extern|inline|static)[ \t][^${END}{}]*" statements "${text}")
  set(names "")
  foreach(statement IN LISTS statements)
    string(REGEX REPLACE "[ \t\n]+" " " statement "${statement}")
    string(STRIP "${statement}" statement)
    if(statement MATCHES "^extern \"|constexpr|(^| )namespace( |$)")
      continue()
    endif()
    string(REGEX REPLACE "^((extern|inline|static|thread_local) )+" "" statement "${statement}")
    # Initialisers and template arguments out, so that only declarators
    # keep commas and parentheses.
    string(REGEX REPLACE " ?=[^,]*" "" statement "${statement}")
    set(previous "")
    while(NOT statement STREQUAL previous)
      set(previous "${statement}")
      string(REGEX REPLACE "<[^<>]*>" "" statement "${statement}")
    endwhile()
    # A pointer to a function is a variable; anything else with parentheses
    # is a function.
    if(statement MATCHES "\\( ?\\* ?(const )?(${IDENTIFIER}) ?\\)")
      if(NOT CMAKE_MATCH_1)
        list(APPEND names ${CMAKE_MATCH_2})
      endif()
      continue()
    endif()
    if(statement MATCHES "\\(")
      continue()
    endif()
    string(REGEX REPLACE "( ?\\[[^]]*\\])+" "" statement "${statement}")
    # const in front of the type makes the objects const, but not what a
    # pointer declared with it points at.
    set(constType FALSE)
    if(statement MATCHES "^const ")
      set(constType TRUE)
    endif()
    string(REPLACE "," ";" declarators "${statement}")
    foreach(declarator IN LISTS declarators)
      string(STRIP "${declarator}" declarator)
      if(NOT declarator MATCHES "(${IDENTIFIER})$")
        continue()
      endif()
      set(name ${CMAKE_MATCH_1})
      string(REGEX REPLACE "${name}$" "" before "${declarator}")
      if(before MATCHES "(^|[ *&])const ?$" OR (constType AND NOT before MATCHES "\\*"))
        continue()
      endif()
      list(APPEND names ${name})
    endforeach()
  endforeach()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

file(GLOB VARIANT_RESETS ${CONFIGURATOR}/variants/Variant*.cpp)
file(GLOB FOLDERS LIST_DIRECTORIES true ${CONFIGURATOR}/*)
set(FAULTS "")
set(CHECKED 0)
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY ${folder})
    continue()
  endif()
  file(GLOB resets ${folder}/*State.cpp ${folder}/core/*State.cpp)
  file(GLOB headers ${folder}/*.h ${folder}/core/*.h)
  foreach(header IN LISTS headers)
    mutable_globals(names ${header})
    foreach(name IN LISTS names)
      math(EXPR CHECKED "${CHECKED} + 1")
      named_in(found ${name} ${resets} ${VARIANT_RESETS})
      if(NOT found)
        string(APPEND FAULTS "${header}: ${name} is reset by no ${folder}/*State.cpp\n")
      endif()
    endforeach()
  endforeach()

  # A folder's resets are called by the test support; a core folder's by the
  # reset of its folder.
  foreach(reset_header IN LISTS headers)
    file(STRINGS ${reset_header} functions REGEX "^void Reset[A-Za-z_0-9]*State\\(\\);")
    foreach(function IN LISTS functions)
      string(REGEX MATCH "Reset[A-Za-z_0-9]*State" function "${function}")
      if(reset_header MATCHES "/core/[^/]*$")
        file(GLOB callers ${folder}/*State.cpp)
      else()
        set(callers ${PROGRAM_STATE})
      endif()
      named_in(found ${function} ${callers})
      if(NOT found)
        string(APPEND FAULTS "${reset_header}: ${function} is called by no reset above it\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(CHECKED EQUAL 0)
  message(FATAL_ERROR "No extern globals found under ${CONFIGURATOR}")
endif()
if(FAULTS)
  message(FATAL_ERROR "Globals that no reset puts back, or resets that nothing calls:\n${FAULTS}")
endif()
message(STATUS "${CHECKED} globals are each put back by their folder's reset")
