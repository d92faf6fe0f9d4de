# The demo working directory of a build is where the user works: a build
# adds the demo files that are missing there and leaves every other file as
# it is. A fresh build tree of the project (without the tests) builds its
# demo working directory, the user changes, adds and deletes files there,
# and it is built again.
#
# cmake -DSOURCE_DIR=... -DWORK=... -DGENERATOR=... -DMAKE_PROGRAM=...
#       -DCXX_COMPILER=... -DQT6_DIR=... -P CheckDemoWorkdir.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${result}):\n${output}")
  endif()
endfunction()

function(build_demo_workdir)
  run(${CMAKE_COMMAND} --build ${WORK} --target demo_workdir)
endfunction()

set(failures "")
function(expect_content file expected what)
  if(NOT EXISTS "${file}")
    set(failures "${failures}\n${what}: ${file} is missing" PARENT_SCOPE)
    return()
  endif()
  file(READ "${file}" actual HEX)
  file(READ "${expected}" wanted HEX)
  if(NOT actual STREQUAL wanted)
    set(failures "${failures}\n${what}: ${file} differs from ${expected}" PARENT_SCOPE)
  endif()
endfunction()

set(samples ${SOURCE_DIR}/samples)
set(bin ${WORK}/bin)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/expected)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DQt6_DIR=${QT6_DIR} -DQUILLET_TESTS=OFF)
build_demo_workdir()

file(GLOB_RECURSE sampleFiles LIST_DIRECTORIES false RELATIVE ${samples} ${samples}/*)
if(NOT sampleFiles)
  message(FATAL_ERROR "no demo files in ${samples}")
endif()
foreach(name IN LISTS sampleFiles)
  expect_content(${bin}/${name} ${samples}/${name} "first build")
endforeach()

# What the user does in the demo working directory: a configuration saved
# over the sample, a style sheet edited, a configuration of their own, a
# file and a whole folder deleted.
set(saved ${WORK}/expected/CheckoutLanes.dat)
file(WRITE ${saved} "[Product]\nsaved by the user\n")
file(COPY_FILE ${saved} ${bin}/UserFiles/CheckoutLanes.dat)
file(READ ${samples}/StyleSheetFiles/SarnetLX40.sss sheet)
set(edited ${WORK}/expected/SarnetLX40.sss)
file(WRITE ${edited} "' edited by the user\r\n${sheet}")
file(COPY_FILE ${edited} ${bin}/StyleSheetFiles/SarnetLX40.sss)
set(own ${WORK}/expected/Mine.dat)
file(WRITE ${own} "the user's own\n")
file(COPY_FILE ${own} ${bin}/UserFiles/Mine.dat)
file(REMOVE ${bin}/ProductSupport.txt)
file(REMOVE_RECURSE ${bin}/HelpFiles)

build_demo_workdir()

expect_content(${bin}/UserFiles/CheckoutLanes.dat ${saved} "saved configuration")
expect_content(${bin}/StyleSheetFiles/SarnetLX40.sss ${edited} "edited style sheet")
expect_content(${bin}/UserFiles/Mine.dat ${own} "the user's own file")
expect_content(${bin}/ProductSupport.txt ${samples}/ProductSupport.txt "deleted file")
expect_content(${bin}/HelpFiles/QUILLET.HLP ${samples}/HelpFiles/QUILLET.HLP "deleted folder")
foreach(name IN LISTS sampleFiles)
  if(NOT name MATCHES "^(UserFiles/CheckoutLanes.dat|StyleSheetFiles/SarnetLX40.sss)$")
    expect_content(${bin}/${name} ${samples}/${name} "untouched demo file")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The build changed the demo working directory:${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
