# The demo standards of standards.txt in the demo database: each one stored
# with 'vantora-cli standard new' in a scratch copy of the tree holding the
# demo database, either built from the demo respondents it names ("Last,
# First", looked up with 'db list --json') or from the values typed in the
# file; the database is then checked with 'db check' and installed again.
#
# The database is the output of database.cmake, so this step writes a stamp
# and changes DATABASE.DAT/.IX in place. When the database already holds
# standards (this step ran before, and only standards.txt changed), it is
# entered again from respondents.tsv first, so every build ships exactly the
# standards of the file, in a database without the gaps deleting would leave.
#
# Included by CMakeLists.txt after database.cmake (adds its stamp to
# demo_outputs); the same file runs as the build step in script mode.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(demo_standards_stamp ${CMAKE_CURRENT_BINARY_DIR}/demo-standards.stamp)
  add_custom_command(
    OUTPUT ${demo_standards_stamp}
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:vantora-cli> -DHOME=${VTA_DEMO_HOME}
            -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/standards.txt
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/demo-standards
            -DRESPONDENTS=${CMAKE_CURRENT_SOURCE_DIR}/respondents.tsv
            -DDATABASE_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/database.cmake
            -DDATABASE_WORK=${CMAKE_CURRENT_BINARY_DIR}/demo-database
            -DSTAMP=${demo_standards_stamp}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/standards.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/standards.txt ${CMAKE_CURRENT_SOURCE_DIR}/standards.cmake
            vantora-cli ${demo_outputs} ${VTA_DEMO_HOME}/VANTORA.INI
    COMMENT "Storing the demo standards in demo-home/DATABASE"
    VERBATIM)
  list(APPEND demo_outputs ${demo_standards_stamp})
  return()
endif()

# ---- script mode: CLI, HOME, SOURCE, WORK, RESPONDENTS, DATABASE_SCRIPT,
# DATABASE_WORK, STAMP ----
cmake_policy(VERSION 3.20)
set(work_home ${WORK}/home)

function(make_work_home)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${work_home}/Users ${work_home}/Text)
  file(COPY ${HOME}/System DESTINATION ${work_home})
  file(COPY ${HOME}/VANTORA.INI ${HOME}/DATABASE.DAT ${HOME}/DATABASE.IX DESTINATION ${work_home})
endfunction()

function(run_cli what)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "standards.txt: ${what}: vantora-cli ${ARGN}: ${out}${err}")
  endif()
  set(cli_out "${out}" PARENT_SCOPE)
endfunction()

make_work_home()
set(ENV{VANTORA_HOME} ${work_home})
run_cli("the stored standards" standard list)
if(NOT cli_out STREQUAL "")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCLI=${CLI} -DHOME=${HOME} -DSOURCE=${RESPONDENTS}
                          -DWORK=${DATABASE_WORK} -P ${DATABASE_SCRIPT}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "standards.txt: entering the demo respondents again failed")
  endif()
  make_work_home()
endif()

# The respondents by "Last, First" (and program): the sources' names.
run_cli("the demo respondents" db list --json)
set(respondents "${cli_out}")
string(JSON respondent_count LENGTH "${respondents}")

# Finds the one respondent named `who` ("Last, First"), of `program` unless
# that is empty; its identity in `out_var`.
function(find_respondent who program line out_var)
  set(found "")
  math(EXPR last "${respondent_count} - 1")
  foreach(i RANGE ${last})
    string(JSON last_name GET "${respondents}" ${i} last_name)
    string(JSON first_name GET "${respondents}" ${i} first_name)
    string(JSON prog GET "${respondents}" ${i} prog_no)
    if("${last_name}, ${first_name}" STREQUAL "${who}"
       AND (program STREQUAL "" OR prog EQUAL program))
      string(JSON recid GET "${respondents}" ${i} recid)
      list(APPEND found ${recid})
    endif()
  endforeach()
  list(LENGTH found n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "standards.txt:${line}: \"${who}\" names ${n} demo respondents "
                        "(one is needed; program= narrows the search)")
  endif()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Reads the file as lines without CMake's list handling (the sources are
# separated by ";").
file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(count 0)
set(names "")
set(line_no 0)
set(current "")

# Stores the standard collected so far (name, type, program, sources or values).
macro(store_standard)
  if(NOT current STREQUAL "")
    set(args standard new --name "${current}")
    if(NOT std_type STREQUAL "")
      list(APPEND args --type ${std_type})
    endif()
    if(NOT std_program STREQUAL "")
      list(APPEND args --program ${std_program})
    endif()
    if(std_from_line AND std_in_values)
      message(FATAL_ERROR "standards.txt:${std_line}: [${current}] has both from= and values:")
    elseif(std_from_line)
      string(REPLACE "<semicolon>" ";" sources "${std_from}")
      set(ids "")
      foreach(who IN LISTS sources)
        string(STRIP "${who}" who)
        if(NOT who STREQUAL "")
          find_respondent("${who}" "${std_program}" ${std_from_line} id)
          list(APPEND ids ${id})
        endif()
      endforeach()
      list(APPEND args --from ${ids})
    elseif(std_in_values)
      math(EXPR count "${count} + 1")
      set(values_file ${WORK}/values${count}.txt)
      file(WRITE ${values_file} "${std_values}")
      list(APPEND args --values ${values_file})
    else()
      message(FATAL_ERROR "standards.txt:${std_line}: [${current}] needs from= or values:")
    endif()
    run_cli("[${current}]" ${args})
    string(STRIP "${cli_out}" id)
    message(STATUS "demo standard \"${current}\": ${id}")
    list(APPEND names "${current}")
  endif()
endmacro()

foreach(line IN LISTS lines)
  math(EXPR line_no "${line_no} + 1")
  string(STRIP "${line}" stripped)
  if(stripped STREQUAL "" OR stripped MATCHES "^#")
    continue()
  endif()
  if(stripped MATCHES "^\\[(.+)\\]$")
    store_standard()
    string(STRIP "${CMAKE_MATCH_1}" current)
    if("${current}" IN_LIST names)
      message(FATAL_ERROR "standards.txt:${line_no}: \"${current}\" is defined twice")
    endif()
    set(std_line ${line_no})
    set(std_type "")
    set(std_program "")
    set(std_from "")
    set(std_from_line "")
    set(std_in_values FALSE)
    set(std_values "")
  elseif(current STREQUAL "")
    message(FATAL_ERROR "standards.txt:${line_no}: a line before the first \"[NAME]\"")
  elseif(std_in_values)
    # A values line; "#" starts the comment naming its row.
    string(REGEX REPLACE "[ \t]*#.*$" "" row "${stripped}")
    string(APPEND std_values "${row}\n")
  elseif(stripped MATCHES "^type=([0-9]+)$")
    set(std_type ${CMAKE_MATCH_1})
  elseif(stripped MATCHES "^program=([0-9]+)$")
    set(std_program ${CMAKE_MATCH_1})
  elseif(stripped MATCHES "^from=(.*)$")
    set(std_from "${CMAKE_MATCH_1}")
    set(std_from_line ${line_no})
  elseif(stripped STREQUAL "values:")
    set(std_in_values TRUE)
  else()
    message(FATAL_ERROR "standards.txt:${line_no}: not type=, program=, from= or values: "
                        "(${stripped})")
  endif()
endforeach()
store_standard()
if(names STREQUAL "")
  message(FATAL_ERROR "standards.txt: no standard")
endif()

run_cli("the database check" db check)
file(REMOVE ${HOME}/DATABASE.DAT ${HOME}/DATABASE.IX)
file(COPY ${work_home}/DATABASE.DAT ${work_home}/DATABASE.IX DESTINATION ${HOME})
file(TOUCH ${STAMP})
