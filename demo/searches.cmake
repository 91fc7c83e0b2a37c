# The saved searches of searches.txt in demo-home/OPTIONS.INI: each one stored
# with 'vantora-cli search save NAME FILE --force' in a scratch copy of the
# tree (with the demo database), then run there with 'vantora-cli search run
# --saved NAME'; the build fails unless every search selects some, but not
# all, of the demo respondents. Only the options file is installed; the first
# start seeds its other sections as it does for a missing file.
#
# Included by CMakeLists.txt after database.cmake (adds its output to
# demo_outputs); the same file runs as the build step in script mode.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_custom_command(
    OUTPUT ${VTA_DEMO_HOME}/OPTIONS.INI
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:vantora-cli> -DHOME=${VTA_DEMO_HOME}
            -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/searches.txt
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/demo-searches
            -P ${CMAKE_CURRENT_SOURCE_DIR}/searches.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/searches.txt ${CMAKE_CURRENT_SOURCE_DIR}/searches.cmake
            vantora-cli ${demo_outputs} ${VTA_DEMO_HOME}/VANTORA.INI
            ${VTA_DEMO_HOME}/Samples/new-respondents.txt
    COMMENT "Saving the demo searches into demo-home/OPTIONS.INI"
    VERBATIM)
  list(APPEND demo_outputs ${VTA_DEMO_HOME}/OPTIONS.INI)
  return()
endif()

# ---- script mode: CLI, HOME, SOURCE, WORK ----
cmake_policy(VERSION 3.20)
set(work_home ${WORK}/home)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${work_home}/Users ${work_home}/Text)
file(COPY ${HOME}/System DESTINATION ${work_home})
file(COPY ${HOME}/VANTORA.INI ${HOME}/DATABASE.DAT ${HOME}/DATABASE.IX DESTINATION ${work_home})
set(ENV{VANTORA_HOME} ${work_home})

# Lines of text without CMake's list handling: a definition's value may hold
# "[", "]" and "\" (a wheel set), which lists would not keep.
function(count_lines text out)
  string(REGEX REPLACE "[^\n]" "" breaks "${text}")
  string(LENGTH "${breaks}" n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# searches.txt: "[NAME]" on a line of its own starts a search; the lines up
# to the next one are its definition as 'search save' reads it.
file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
set(text "\n${text}\n")
set(whole "${text}")
string(LENGTH "${whole}" whole_length)
set(names "")
set(count 0)
while(TRUE)
  string(FIND "${text}" "\n[" start)
  if(start EQUAL -1)
    break()
  endif()
  math(EXPR start "${start} + 2")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n" end)
  string(SUBSTRING "${text}" 0 ${end} header)
  if(NOT header MATCHES "^([^]]+)\\][ \t]*$")
    message(FATAL_ERROR "searches.txt: a header is \"[NAME]\", not \"[${header}\"")
  endif()
  set(name "${CMAKE_MATCH_1}")
  if("${name}" IN_LIST names)
    message(FATAL_ERROR "searches.txt: \"${name}\" is defined twice")
  endif()
  string(SUBSTRING "${text}" ${end} -1 text)
  string(FIND "${text}" "\n[" next)
  if(next EQUAL -1)
    set(body "${text}")
  else()
    string(SUBSTRING "${text}" 0 ${next} body)
  endif()
  math(EXPR count "${count} + 1")
  # Blank lines in front keep the lines numbered as in searches.txt, so the
  # problems 'search save' names point into it.
  string(LENGTH "${text}" left)
  math(EXPR done "${whole_length} - ${left}")
  string(SUBSTRING "${whole}" 0 ${done} before)
  count_lines("${before}" header_line)
  math(EXPR header_line "${header_line} - 1")
  string(REPEAT "\n" ${header_line} padding)
  set(file ${WORK}/search${count}.txt)
  file(WRITE ${file} "${padding}${body}\n")
  list(APPEND names "${name}")
  execute_process(COMMAND ${CLI} search save "${name}" ${file} --force
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "searches.txt: [${name}]: vantora-cli search save (line numbers are "
                        "those of searches.txt): ${out}${err}")
  endif()
endwhile()
if(count EQUAL 0)
  message(FATAL_ERROR "searches.txt: no search")
endif()

execute_process(COMMAND ${CLI} db list RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "db list: ${err}")
endif()
count_lines("${out}" total)
foreach(name IN LISTS names)
  execute_process(COMMAND ${CLI} search run --saved "${name}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "search run --saved \"${name}\": ${err}")
  endif()
  count_lines("${out}" matches)
  if(matches EQUAL 0 OR matches EQUAL total)
    message(FATAL_ERROR "demo search \"${name}\" selects ${matches} of the ${total} demo "
                        "respondents: a demo search must select some, but not all")
  endif()
  message(STATUS "demo search \"${name}\": ${matches} of ${total} respondents")
endforeach()

# The demo's saved export and import formats, stored by the verbs' --save:
# export "SCORES" (comma, program 1) and import "NEW RESPONDENTS" (comma,
# program 1), checked on the sample file the demo ships. The scratch copy
# takes the imported records; only the options file is kept.
execute_process(COMMAND ${CLI} export --layout comma --fields 4,5,6,8,21,24 --save SCORES
                        -o scores.txt --all --program 1
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "export --save SCORES: ${out}${err}")
endif()
execute_process(COMMAND ${CLI} import --layout comma --fields 4,5,6,7,8,20 --program 1
                        --save "NEW RESPONDENTS" Samples/new-respondents.txt
                WORKING_DIRECTORY ${HOME} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "import --save \"NEW RESPONDENTS\" Samples/new-respondents.txt: ${out}${err}")
endif()
count_lines("${out}" imported)
if(NOT imported EQUAL 6)
  message(FATAL_ERROR "Samples/new-respondents.txt: ${imported} records imported, 6 expected")
endif()
# Export Data and Import Data are offered in the demo.
file(APPEND ${work_home}/OPTIONS.INI "[GLOBAL]\r\nImport=1\r\nExport=1\r\n")

file(COPY ${work_home}/OPTIONS.INI DESTINATION ${HOME})
