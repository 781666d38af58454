# Runs trailscope-cli as a user would and checks what it did.
#   CLI, ARGS (';'-list), WORKDIR, ENV (';'-list of NAME=VALUE), EXPECT_EXIT,
#   EXPECT_STDOUT (file to compare whole), STDOUT_HAS, STDERR_HAS (substrings),
#   EXPECT_FILE + EXPECT_FILE_LIKE (a file the run must write, compared whole),
#   COPY (';'-list of FROM;NAME pairs: files put into WORKDIR first, NAME's folders made),
#   LAUNCHER (';'-list: what runs the program, Wine for the Windows build)
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED WORKDIR)
  set(WORKDIR "${CMAKE_CURRENT_BINARY_DIR}")
endif()
file(MAKE_DIRECTORY "${WORKDIR}")
if(DEFINED EXPECT_FILE)
  file(REMOVE "${WORKDIR}/${EXPECT_FILE}")
endif()
set(copies ${COPY})
while(copies)
  list(POP_FRONT copies from name)
  get_filename_component(folder "${WORKDIR}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${from}" "${WORKDIR}/${name}")
endwhile()
set(environment --unset=LC_ALL --unset=LC_NUMERIC --unset=LANG)
if(DEFINED LAUNCHER)
  # Wine hands the arguments' bytes to the program as UTF-16 read in the locale's character set.
  list(APPEND environment LC_CTYPE=C.UTF-8)
endif()
string(RANDOM LENGTH 8 tag)
set(out "${CMAKE_CURRENT_BINARY_DIR}/.stdout-${tag}")
set(err "${CMAKE_CURRENT_BINARY_DIR}/.stderr-${tag}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${environment} ${ENV} ${LAUNCHER} "${CLI}" ${ARGS}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${out}"
  ERROR_FILE "${err}")
file(READ "${out}" stdout)
file(READ "${err}" stderr)
file(REMOVE "${err}")

set(failures "")
if(NOT status STREQUAL EXPECT_EXIT)
  string(APPEND failures "exit status ${status}, expected ${EXPECT_EXIT}\n")
endif()
if(DEFINED EXPECT_STDOUT)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${out}" "${EXPECT_STDOUT}" RESULT_VARIABLE differs)
  if(differs)
    string(APPEND failures "standard output differs from ${EXPECT_STDOUT}\n")
  endif()
endif()
file(REMOVE "${out}")
foreach(want IN LISTS STDOUT_HAS)
  string(FIND "${stdout}" "${want}" at)
  if(at EQUAL -1)
    string(APPEND failures "standard output lacks '${want}'\n")
  endif()
endforeach()
foreach(want IN LISTS STDERR_HAS)
  string(FIND "${stderr}" "${want}" at)
  if(at EQUAL -1)
    string(APPEND failures "standard error lacks '${want}'\n")
  endif()
endforeach()
if(DEFINED EXPECT_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORKDIR}/${EXPECT_FILE}" "${EXPECT_FILE_LIKE}"
                  RESULT_VARIABLE differs)
  if(differs)
    string(APPEND failures "${EXPECT_FILE} missing or unlike ${EXPECT_FILE_LIKE}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "trailscope-cli ${ARGS}\n${failures}--- stdout:\n${stdout}--- stderr:\n${stderr}")
endif()
