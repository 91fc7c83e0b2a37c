# The demo report texts: every source demo/reports/BASE.EXT[F].txt is compiled
# by 'vantora-cli rpt compile' into demo-home/Text/RPTBASE.EXT[F] (locked, as
# installed report texts are) and demo-home/System/PGNBASE.EXT[F]. Files in
# sub-folders of demo/reports/ are only included by the sources and are never
# installed themselves (CMakeLists.txt keeps the whole folder out of the plain
# copy). Included by CMakeLists.txt; adds its outputs to demo_outputs.

file(GLOB demo_report_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/reports/*.txt)
file(GLOB_RECURSE demo_report_inputs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/reports/*)

set(demo_report_outputs "")
foreach(source IN LISTS demo_report_sources)
  get_filename_component(name ${source} NAME)
  if(NOT name MATCHES "^([A-Za-z0-9_-]+)\\.([A-Z][A-Z])(F?)\\.txt$")
    message(FATAL_ERROR "demo/reports/${name}: a report source is named BASE.EXT.txt "
                        "(BASE.ARF.txt for the women's Arabic text)")
  endif()
  set(stem "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
  # A page list written by hand beside the compiled one would be installed
  # over it (or under it): one of the two would silently lose.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/System/PGN${stem})
    message(FATAL_ERROR "demo/System/PGN${stem} is written by hand, but demo/reports/${name} "
                        "compiles to the same file: delete demo/System/PGN${stem}")
  endif()
  list(APPEND demo_report_outputs ${VTA_DEMO_HOME}/Text/RPT${stem} ${VTA_DEMO_HOME}/System/PGN${stem})
endforeach()

# The descriptor page's count rows (behaviour/des/ROW-*.inc) are generated from
# the plotting positions by vta-desrows; the compile refuses rows that differ
# from what the tool gives.
vta_core_executable(vta-desrows
  SOURCES ${PROJECT_SOURCE_DIR}/tools/desrows/desrows.cpp
  DEPENDS vta_report_engine
)

if(demo_report_sources)
  add_custom_command(
    OUTPUT ${demo_report_outputs}
    COMMAND vta-desrows check ${CMAKE_CURRENT_SOURCE_DIR}/reports/behaviour/des
    COMMAND vantora-cli rpt compile --force ${VTA_DEMO_HOME} ${demo_report_sources}
    DEPENDS ${demo_report_inputs} vantora-cli vta-desrows
    COMMENT "Compiling the demo report texts into demo-home/Text and demo-home/System"
    VERBATIM)
  list(APPEND demo_outputs ${demo_report_outputs})
endif()
