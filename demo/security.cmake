# The demo security data System/SECDATA.DAT (level 0, no passwords), written
# from security/SECDATA.txt by vantora-cli. Included by CMakeLists.txt; adds
# its output to demo_outputs.

add_custom_command(
  OUTPUT ${VTA_DEMO_HOME}/System/SECDATA.DAT
  COMMAND vantora-cli security secdata ${CMAKE_CURRENT_SOURCE_DIR}/security/SECDATA.txt
          ${VTA_DEMO_HOME}/System/SECDATA.DAT
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/security/SECDATA.txt vantora-cli
  COMMENT "Writing the demo security data demo-home/System/SECDATA.DAT"
  VERBATIM)
list(APPEND demo_outputs ${VTA_DEMO_HOME}/System/SECDATA.DAT)
