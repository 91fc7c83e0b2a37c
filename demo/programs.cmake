# Report-program files System/PRG*.*: each source is written without "P00";
# it is converted like every text file and then signed by vta-progsign, which
# appends the checksum the catalogue verifies. Included by CMakeLists.txt; adds
# its outputs to demo_outputs.

vta_core_executable(vta-progsign
  SOURCES ${PROJECT_SOURCE_DIR}/tools/progsign/progsign.cpp
  DEPENDS vta_records vta_config vta_platform
)

file(GLOB program_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/System/PRG*)
foreach(source IN LISTS program_sources)
  add_custom_command(
    OUTPUT ${VTA_DEMO_HOME}/${source}
    COMMAND vta-demotree text ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${VTA_DEMO_HOME}/${source}
    COMMAND vta-progsign ${VTA_DEMO_HOME}/${source}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} vta-demotree vta-progsign
    COMMENT "Installing and signing demo/${source}"
    VERBATIM)
  list(APPEND demo_outputs ${VTA_DEMO_HOME}/${source})
endforeach()
