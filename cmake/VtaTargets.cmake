# Helpers every CMakeLists.txt of the project uses, so that warnings, sanitizers
# and the "core never links Qt" rule are set in one place.

set(VTA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                 -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)

add_library(vta_build_flags INTERFACE)
target_compile_options(vta_build_flags INTERFACE ${VTA_WARNINGS})
target_include_directories(vta_build_flags INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(VTA_SANITIZE)
  target_compile_options(vta_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vta_build_flags INTERFACE -fsanitize=address,undefined)
endif()

set_property(GLOBAL PROPERTY VTA_CORE_TARGETS "")

# vta_core_library(<name> SOURCES ... [DEPENDS ...])
# A library of plain C++ that must never link or include Qt.
function(vta_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC vta_build_flags ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY VTA_CORE_TARGETS ${name})
endfunction()

# vta_core_executable(<name> SOURCES ... [DEPENDS ...]): a program made of core code only.
function(vta_core_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vta_build_flags ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY VTA_CORE_TARGETS ${name})
  # The finished binary is checked too: a Qt library among its needed libraries fails the build.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${name}>
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckBinaryHasNoQt.cmake
    VERBATIM)
endfunction()

# Walks the link graph of every core target and stops the configuration when any
# of them reaches a Qt library; then scans core sources for Qt includes.
function(vta_check_core_has_no_qt)
  get_property(core GLOBAL PROPERTY VTA_CORE_TARGETS)
  foreach(target IN LISTS core)
    set(pending ${target})
    set(seen "")
    while(pending)
      list(POP_FRONT pending current)
      if(current IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${current})
      if(current MATCHES "^Qt[0-9]*::" OR current MATCHES "(^|/)libQt[0-9]")
        message(FATAL_ERROR "Core target '${target}' links Qt through '${current}'.")
      endif()
      if(TARGET ${current})
        get_target_property(libs ${current} LINK_LIBRARIES)
        get_target_property(ilibs ${current} INTERFACE_LINK_LIBRARIES)
        foreach(lib IN LISTS libs ilibs)
          if(lib AND NOT lib MATCHES "-NOTFOUND$")
            list(APPEND pending ${lib})
          endif()
        endforeach()
      endif()
    endwhile()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                          -P ${PROJECT_SOURCE_DIR}/cmake/CheckCoreSourcesHaveNoQt.cmake
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Core sources include Qt headers (see above).")
  endif()
endfunction()
