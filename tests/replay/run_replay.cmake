# Runs one replay script with dm-replay and compares its output with NAME.expected. On a
# difference the actual output is written beside the expected one as NAME.actual.
# A script's first lines may carry options for dm-replay: "#! --seed 7 --computer-trace".
# With -DCOACH=ON the run has the coach on, and its lines taken out the output must still be the
# expected one: the coach changes nothing the game does, draws or plays.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
set(expected ${dir}/${name}.expected)
set(actual ${dir}/${name}.actual)
if(COACH)
  set(actual ${dir}/${name}.coach.actual)
endif()

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/drive_c)
file(MAKE_DIRECTORY ${WORKDIR}/shots)

# Every game rule is checked after every message; a broken one ends the run with its name.
set(options "--check-invariants")
file(STRINGS ${SCRIPT} lines)
foreach(line ${lines})
  if(line MATCHES "^#! (.*)$")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND options ${more})
  endif()
endforeach()
if(COACH)
  list(APPEND options --coach)
endif()

# The desktop's menu folders of a run are its own, never the user's.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORKDIR}/xdg/data XDG_CONFIG_HOME=${WORKDIR}/xdg/config
    LSAN_OPTIONS=print_suppressions=0
    ${REPLAY} ${options} --drive-c ${WORKDIR}/drive_c --shots ${WORKDIR}/shots ${SCRIPT}
  WORKING_DIRECTORY ${DIST}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)

if(COACH)
  string(REGEX MATCHALL "{\"coach\":[^\n]*\n" coach_lines "${out}")
  list(LENGTH coach_lines coach_count)
  string(REGEX REPLACE "{\"coach\":[^\n]*\n" "" out "${out}")
  message(STATUS "${coach_count} decisions judged")
endif()
set(out "${out}exit ${rc}\n")
# Only the driver's own messages count; a sanitizer's report shows as a failing exit status.
string(REPLACE "\n" ";" errlines "${err}")
foreach(line ${errlines})
  if(line MATCHES "^dm-replay: ")
    set(out "${out}stderr ${line}\n")
  endif()
endforeach()

# On a difference the screenshots the script took go beside it too, as NAME.SHOT.actual.png,
# to be looked at against the checksums in the expected output.
file(GLOB old_pictures ${dir}/${name}.*.actual.png)
if(old_pictures)
  file(REMOVE ${old_pictures})
endif()
function(keep_pictures)
  file(GLOB pictures RELATIVE ${WORKDIR}/shots ${WORKDIR}/shots/*.png)
  foreach(p ${pictures})
    get_filename_component(shot ${p} NAME_WE)
    file(COPY_FILE ${WORKDIR}/shots/${p} ${dir}/${name}.${shot}.actual.png)
  endforeach()
endfunction()

if(NOT EXISTS ${expected})
  keep_pictures()
  file(WRITE ${actual} "${out}")
  message(FATAL_ERROR "no expected output for ${name}; actual output written to ${actual}")
endif()
file(READ ${expected} want)
if(NOT want STREQUAL out)
  keep_pictures()
  file(WRITE ${actual} "${out}")
  execute_process(COMMAND diff -u ${expected} ${actual} OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "replay ${name} differs from its expected output:\n${diff}")
endif()
file(REMOVE ${actual})
