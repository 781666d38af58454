# What the scripts that run the programs as a user does share (include() it after setting
# WORKDIR and LAUNCHER, the ';'-list that runs the programs: Wine for the Windows build).
#   run(VAR STATUS ERR program args...): standard output, exit status and standard error.
#   ok(VAR program args...): standard output; any failure ends the test.
# No locale of the user's; under Wine a UTF-8 one, since Wine reads the Unix names of files and
# arguments in the locale's character set and would lose an "ë" before the program sees it.
set(locale --unset=LANG)
if(LAUNCHER)
  set(locale LANG=C.UTF-8)
endif()
function(run var status_var err_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL ${locale} ${LAUNCHER} ${ARGN}
                  WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${var} "${out}" PARENT_SCOPE)
  set(${status_var} "${status}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()
function(ok var)
  run(out status err ${ARGN})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit ${status}\n${err}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()
