# segments REFERENCE OTHER... run as a user runs it on ghosts that make-ghost writes: the pieces
# follow one another over every lap, a row a piece and ghost in CSV and JSON, the corner the other
# drives 0.3 s slower in lap 1 is where it loses, and an other of another track is refused alone.
#   CLI, MAKE_GHOST, WORKDIR, LAUNCHER (';'-list: what runs the programs, Wine for the Windows build)
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/run_programs.cmake)

ok(ignored "${MAKE_GHOST}" delta one_corner_slower ref.SEQ corner.SEQ)
ok(ignored "${MAKE_GHOST}" delta figure_eight_bridge eight-ref.SEQ eight.SEQ)

foreach(options "" "--lap;2")
  ok(json "${CLI}" segments ref.SEQ corner.SEQ ref.SEQ --format json ${options})
  string(JSON count LENGTH "${json}" segments)
  math(EXPR last "${count} - 1")
  set(to "0.0")
  set(losing "")
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" segments ${i} name)
    string(JSON kind GET "${json}" segments ${i} kind)
    string(JSON from GET "${json}" segments ${i} from)
    string(JSON ghosts LENGTH "${json}" segments ${i} ghosts)
    # Each piece begins where the one before ends, lap after lap: nothing left out, nothing twice.
    if(NOT from STREQUAL to)
      string(APPEND failures "[${options}] ${name} begins at ${from}, the piece before ends at ${to}\n")
    endif()
    string(JSON to GET "${json}" segments ${i} to)
    if(NOT ghosts EQUAL 3)
      string(APPEND failures "[${options}] ${name} has ${ghosts} ghosts\n")
    endif()
    # A corner has its slowest, a straight its fastest, and not the other.
    string(JSON min TYPE "${json}" segments ${i} ghosts 1 min_speed)
    string(JSON top TYPE "${json}" segments ${i} ghosts 1 top_speed)
    if(NOT "${kind}:${min}:${top}" MATCHES "^(corner:NUMBER:NULL|straight:NULL:NUMBER)$")
      string(APPEND failures "[${options}] ${name}: ${kind} with min_speed ${min}, top_speed ${top}\n")
    endif()
    string(JSON text GET "${json}" segments ${i} ghosts 1 text)
    if(text MATCHES ": \\+0\\.[1-9][0-9] s")
      list(APPEND losing "${text}")
    endif()
  endforeach()
  # The other loses its 0.3 s in the first lap's first corner, and there alone.
  if(options STREQUAL "")
    set(expected "Lap 1, T1: \\+0\\.30 s")
  else()
    set(expected "")
  endif()
  string(REGEX REPLACE ", [a-z][^;]*" "" losing_where "${losing}")
  if(NOT losing_where MATCHES "^${expected}$")
    string(APPEND failures "[${options}] where the other loses: ${losing}\n")
  endif()

  ok(csv "${CLI}" segments ref.SEQ corner.SEQ ref.SEQ --format csv ${options})
  string(STRIP "${csv}" csv)
  string(REPLACE "\n" ";" rows "${csv}")
  list(LENGTH rows row_count)
  math(EXPR expected_rows "3 * ${count} + 1")
  if(NOT row_count EQUAL expected_rows)
    string(APPEND failures "[${options}] CSV has ${row_count} rows, not ${expected_rows}\n")
  endif()
endforeach()

ok(text "${CLI}" segments ref.SEQ corner.SEQ --lap 1)
foreach(line "Where corner.SEQ loses most:\n  T1: +0.30 s, " "Where corner.SEQ gains most:\n  nowhere\n"
             "  whole lap ")
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND failures "text lacks '${line}':\n${text}\n")
  endif()
endforeach()

# The other of another track alone is refused: named on standard error, the others' output as
# without it, status 65.
ok(alone "${CLI}" segments ref.SEQ corner.SEQ --format json)
run(field status err "${CLI}" segments ref.SEQ eight.SEQ corner.SEQ --format json)
if(NOT status EQUAL 65 OR NOT err MATCHES "eight.SEQ: the other ghost is off the reference's line"
   OR NOT field STREQUAL alone)
  string(APPEND failures "another track: exit ${status}, stderr ${err}, output as alone: "
                         "${field} against ${alone}\n")
endif()

foreach(wrong "--format;svg" "--lap;4" "--lap;x")
  run(out status err "${CLI}" segments ref.SEQ corner.SEQ ${wrong})
  if(NOT status EQUAL 64 OR NOT out STREQUAL "")
    string(APPEND failures "${wrong}: exit ${status}, not a usage error\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
