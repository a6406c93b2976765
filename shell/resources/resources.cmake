# The program's Windows resources (lumeta.rc.in): compiled with windres into an object file that
# is linked into the lumeta executable. Test executables that need the resources of their own
# process link the interface library lumeta_resources.
if(NOT LUMETA_WINDOWS)
  return()
endif()

set(LUMETA_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/lumeta.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/lumeta.rc.in ${CMAKE_CURRENT_BINARY_DIR}/lumeta.rc @ONLY)

set(_lumeta_resources_object ${CMAKE_CURRENT_BINARY_DIR}/lumeta_resources.o)
set(_lumeta_icon_pngs ${LUMETA_ICON_SIZES})
list(TRANSFORM _lumeta_icon_pngs REPLACE "^(.+)$" "${CMAKE_CURRENT_SOURCE_DIR}/icons/group/\\1x\\1.png")
add_custom_command(
  OUTPUT ${_lumeta_resources_object}
  COMMAND ${CMAKE_RC_COMPILER} --input-format=rc --output-format=coff
          -i ${CMAKE_CURRENT_BINARY_DIR}/lumeta.rc -o ${_lumeta_resources_object}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/lumeta.rc ${LUMETA_MANIFEST} ${_lumeta_icon_pngs}
  COMMENT "Compiling the program's Windows resources"
  VERBATIM)
add_custom_target(lumeta_resources_object DEPENDS ${_lumeta_resources_object})

add_library(lumeta_resources INTERFACE)
target_sources(lumeta_resources INTERFACE ${_lumeta_resources_object})
add_dependencies(lumeta_resources lumeta_resources_object)
target_link_libraries(lumeta PRIVATE lumeta_resources)
