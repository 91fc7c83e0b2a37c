# The demo tag disk TAGDATA.DAT in the installation folder, written from
# tags.txt by vantora-cli. The program deletes the file once it has taken it
# in; the next build writes it again, so a fresh copy of the tree always holds
# it. Included by CMakeLists.txt; adds its output to demo_outputs.

add_custom_command(
  OUTPUT ${VTA_DEMO_HOME}/TAGDATA.DAT
  COMMAND vantora-cli tags disk ${CMAKE_CURRENT_SOURCE_DIR}/tags.txt ${VTA_DEMO_HOME}/TAGDATA.DAT
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tags.txt vantora-cli
  COMMENT "Writing the demo tag disk demo-home/TAGDATA.DAT"
  VERBATIM)
list(APPEND demo_outputs ${VTA_DEMO_HOME}/TAGDATA.DAT)
