# Fails unless the library defines exactly its eight exports in its dynamic
# symbol table, all of them code. Run with -DNM=<nm> -DLIBRARY=<libfenwick.so>.

set(expected
  BP_OFF
  BP_ON
  ZS_CHECK_CRC
  ZS_COMPUTE_CRC
  ZS_CRC
  ZS_FILE_CRC
  _Z11ZS_SCRAMBLEPcS_t   # void ZS_SCRAMBLE(char *, char *, unsigned short)
  _Z13ZS_UNSCRAMBLEPcS_t # void ZS_UNSCRAMBLE(char *, char *, unsigned short)
)

execute_process(
  COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

set(defined)
set(notCode)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
    list(APPEND defined "${CMAKE_MATCH_2}")
    if(NOT CMAKE_MATCH_1 STREQUAL "T")
      list(APPEND notCode "${CMAKE_MATCH_2} (${CMAKE_MATCH_1})")
    endif()
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "Unexpected nm line: ${line}")
  endif()
endforeach()

list(SORT defined)
list(SORT expected)
if(NOT defined STREQUAL expected)
  message(FATAL_ERROR "Exported symbols differ.\n  expected: ${expected}\n  defined:  ${defined}")
endif()
if(notCode)
  message(FATAL_ERROR "Exports that are not code: ${notCode}")
endif()
message(STATUS "Exactly the eight exports: ${defined}")
