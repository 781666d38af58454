# A ghost a faulty recorder left with a record thrown across the map and a wild last time, as a
# user meets it: every command that reads the line works on, and says what it stepped over.
#   CLI, MAKE_GHOST, WORKDIR, LAUNCHER (';'-list: what runs the programs, Wine for the Windows build)
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
set(failures "")

execute_process(COMMAND ${LAUNCHER} "${MAKE_GHOST}" demo-glitched glitched.SEQ WORKING_DIRECTORY "${WORKDIR}")
execute_process(COMMAND ${LAUNCHER} "${MAKE_GHOST}" demo-rival rival.SEQ WORKING_DIRECTORY "${WORKDIR}")
set(told "glitched.SEQ: record 700 lies far from the records around it (a glitch): put between them; the last record, after the finish, is left out: it is stamped out of time with the one before it")
foreach(command "delta;glitched.SEQ;rival.SEQ" "delta;rival.SEQ;glitched.SEQ" "corners;glitched.SEQ;rival.SEQ"
                "channels;glitched.SEQ" "page;glitched.SEQ;rival.SEQ;--output;page.html")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LANG ${LAUNCHER} "${CLI}" ${command}
                  WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" err "${err}")
  if(NOT status EQUAL 0)
    string(APPEND failures "${command}: exit ${status}\n${err}\n")
  endif()
  string(FIND "${err}" "${told}" at)
  if(at EQUAL -1)
    string(APPEND failures "${command}: stderr does not say what was stepped over:\n${err}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
