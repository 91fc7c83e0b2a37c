# The demo database DATABASE.DAT/.IX in the installation folder: the
# respondents of respondents.tsv, each entered with 'vantora-cli record new'
# and stored with 'vantora-cli db add', in a scratch copy of the tree (so the
# commands leave no options or lock files in the demo tree), then checked
# with 'vantora-cli db check'. The identity file is not shipped: every
# installation made from the tree chooses its own installation number.
#
# Included by CMakeLists.txt (adds its output to demo_outputs); the same file
# runs as the build step in script mode.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_custom_command(
    OUTPUT ${VTA_DEMO_HOME}/DATABASE.DAT
    BYPRODUCTS ${VTA_DEMO_HOME}/DATABASE.IX
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:vantora-cli> -DHOME=${VTA_DEMO_HOME}
            -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/respondents.tsv
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/demo-database
            -P ${CMAKE_CURRENT_SOURCE_DIR}/database.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/respondents.tsv ${CMAKE_CURRENT_SOURCE_DIR}/database.cmake
            vantora-cli ${demo_outputs} ${VTA_DEMO_HOME}/VANTORA.INI
    COMMENT "Entering the demo respondents into demo-home/DATABASE"
    VERBATIM)
  list(APPEND demo_outputs ${VTA_DEMO_HOME}/DATABASE.DAT)
  return()
endif()

# ---- script mode: CLI, HOME, SOURCE, WORK ----
cmake_policy(SET CMP0007 NEW)  # keep empty columns in place
set(work_home ${WORK}/home)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${work_home}/Users ${work_home}/Text)
file(COPY ${HOME}/System DESTINATION ${work_home})
file(COPY ${HOME}/VANTORA.INI DESTINATION ${work_home})
set(ENV{VANTORA_HOME} ${work_home})

file(STRINGS ${SOURCE} lines ENCODING UTF-8)
set(images "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields n)
  if(n LESS 9)
    message(FATAL_ERROR "respondents.tsv: too few columns in: ${line}")
  endif()
  list(GET fields 0 program)
  list(GET fields 1 first)
  list(GET fields 2 last)
  list(GET fields 3 sex)
  list(GET fields 4 company)
  list(GET fields 5 position)
  list(GET fields 6 company_no)
  list(GET fields 7 dept_no)
  list(GET fields 8 scores)
  set(extra "")
  if(n GREATER 9)
    list(GET fields 9 extra_text)
    separate_arguments(extra UNIX_COMMAND "${extra_text}")
  endif()
  set(sex_option "")
  if(NOT sex STREQUAL "-")
    set(sex_option --sex ${sex})
  endif()
  set(score_options "")
  if(NOT scores STREQUAL "-")
    set(score_options --scores ${scores})
  endif()
  # "-" for a name the questionnaire does not take (a job, a compared
  # environment).
  set(name_options "")
  if(NOT first STREQUAL "-")
    list(APPEND name_options --first ${first})
  endif()
  if(NOT last STREQUAL "-")
    list(APPEND name_options --last ${last})
  endif()
  # "@screen=N" among the further options: entered under screen language N
  # (a program listed only for that language).
  set(screen "")
  if(extra MATCHES "@screen=([0-9]+)")
    set(screen ${CMAKE_MATCH_1})
    list(FILTER extra EXCLUDE REGEX "^@screen=")
    file(WRITE ${work_home}/OPTIONS.INI "[LANG]\r\nScreen=${screen}\r\n")
  endif()
  math(EXPR count "${count} + 1")
  # Fixed, non-zero statement seeds per row: every build picks the same
  # statements for the same respondent, so the demo reports do not change.
  set(seeds "")
  foreach(i RANGE 29)
    math(EXPR seed "(${count} * 7919 + ${i} * 104729) % 32767 + 1")
    list(APPEND seeds ${seed})
  endforeach()
  string(REPLACE ";" "," seeds "${seeds}")
  set(image ${WORK}/r${count}.img)
  execute_process(
    COMMAND ${CLI} record new --program ${program} ${name_options} ${sex_option}
            --company ${company} --position ${position} --company-no ${company_no}
            --dept-no ${dept_no} ${score_options} --seeds ${seeds} ${extra} -o ${image}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(screen)
    file(REMOVE ${work_home}/OPTIONS.INI)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "respondents.tsv: ${first} ${last}: ${err}")
  endif()
  list(APPEND images ${image})
endforeach()

execute_process(COMMAND ${CLI} db add ${images} RESULT_VARIABLE rc OUTPUT_VARIABLE ids
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "db add: ${err}")
endif()
execute_process(COMMAND ${CLI} db check RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "db check: ${out}${err}")
endif()
file(REMOVE ${HOME}/DATABASE.DAT ${HOME}/DATABASE.IX ${HOME}/DATABASE.DIA ${HOME}/DATABASE.RID)
file(COPY ${work_home}/DATABASE.DAT ${work_home}/DATABASE.IX DESTINATION ${HOME})
message(STATUS "demo database: ${count} respondents")
