# The ghost library as a player uses it, on Linux and through Wine on Windows (library.sh goes on
# with what only Linux does: names as bytes, kills, two scans at once): a folder of ghosts of two
# tracks with a broken file and a name outside ASCII is scanned, ranked, renamed, scanned again,
# and its fastest compared with the ghost given.
#   CLI, MAKE_GHOST, WORKDIR, LAUNCHER (';'-list: what runs the programs, Wine for the Windows build)
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}/ghosts/more")
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/run_programs.cmake)

ok(ignored "${MAKE_GHOST}" demo ghosts/Demo_Loop.SEQ)
ok(ignored "${MAKE_GHOST}" demo-rival ghosts/more/rival.GHT)
# Named here: the program that makes ghosts takes its names in the system's code page on Windows.
file(RENAME "${WORKDIR}/ghosts/more/rival.GHT" "${WORKDIR}/ghosts/more/Zoë_rival.GHT")
ok(ignored "${MAKE_GHOST}" demo-third ghosts/more/carl.seq)
ok(ignored "${MAKE_GHOST}" delta figure_eight_bridge ghosts/eight-a.SEQ ghosts/eight-b.SEQ)
file(WRITE "${WORKDIR}/ghosts/short.SEQ" "not a ghost")
set(lib --library library.sqlite)

# A file skipped is said, and the scan's status says so; the rest is indexed.
run(scan status err "${CLI}" library scan ghosts ${lib})
if(NOT status EQUAL 65 OR NOT scan MATCHES "5 added, 0 changed, 0 unchanged, 0 removed, 1 skipped"
   OR NOT err MATCHES "short.SEQ\": too short to be a ghost")
  string(APPEND failures "first scan: exit ${status}\n${scan}${err}\n")
endif()
ok(tracks "${CLI}" library tracks ${lib} --format json)
string(JSON count LENGTH "${tracks}" tracks)
if(NOT count EQUAL 2)
  string(APPEND failures "${count} tracks, not 2: ${tracks}\n")
endif()

# The demo's track: three ghosts, the demo fastest, the name outside ASCII as given.
ok(ranking "${CLI}" library ranking ghosts/Demo_Loop.SEQ ${lib} --format json)
string(JSON ghosts LENGTH "${ranking}" ghosts)
string(JSON first GET "${ranking}" ghosts 0 ghost)
set(names "")
foreach(i RANGE 2)
  string(JSON name GET "${ranking}" ghosts ${i} ghost)
  string(REPLACE "\\" "/" name "${name}") # Windows' separator
  get_filename_component(name "${name}" NAME)
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT ghosts EQUAL 3 OR NOT first MATCHES "Demo_Loop.SEQ$" OR NOT names STREQUAL "Demo_Loop.SEQ;Zoë_rival.GHT;carl.seq")
  string(APPEND failures "ranking: ${ranking}\n")
endif()
string(JSON track GET "${ranking}" track)

ok(ignored "${CLI}" library rename ${track} "Harbour loop" ${lib})
run(again status err "${CLI}" library scan ghosts ${lib})
if(NOT again MATCHES "0 added, 0 changed, 5 unchanged, 0 removed, 1 skipped")
  string(APPEND failures "second scan: ${again}\n")
endif()
ok(text "${CLI}" library tracks ${lib})
if(NOT text MATCHES "Harbour loop")
  string(APPEND failures "renamed track not listed: ${text}\n")
endif()

# "Me against the top 2": the two fastest of the track beside the one given.
ok(delta "${CLI}" delta ghosts/more/carl.seq --top 2 ${lib})
if(NOT delta MATCHES "Other 1: +[^\n]*Demo_Loop.SEQ" OR NOT delta MATCHES "Other 2: +[^\n]*Zoë_rival.GHT")
  string(APPEND failures "delta --top 2: ${delta}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
