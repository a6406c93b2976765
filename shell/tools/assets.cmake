# The asset table: generated at build time from the start page (src/index.html) with the online
# home written into it, compressed, and laid out by a perfect hash.
#
# lumeta_generate_assets(<target> HOME <url> [PAGE <file>]) makes a static library <target> that
# defines `platform::AssetTable lumeta::asset_record()` (shell/src/context/asset_record.h) for
# that home, from the start page (or, for tests, another page).
include(${CMAKE_CURRENT_LIST_DIR}/generator.cmake)

# The generator runs on the build machine: in a cross build it comes from a separate host build.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(LUMETA_HOST_CXX c++ CACHE STRING "C++ compiler for the build machine's tools")
  set(_host_dir ${CMAKE_BINARY_DIR}/host-tools)
  ExternalProject_Add(lumeta_host_tools
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host
    BINARY_DIR ${_host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${LUMETA_HOST_CXX}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${_host_dir}/lumeta_asset_generator)
  set_property(GLOBAL PROPERTY LUMETA_ASSET_GENERATOR ${_host_dir}/lumeta_asset_generator)
  set_property(GLOBAL PROPERTY LUMETA_ASSET_GENERATOR_DEPENDS
               lumeta_host_tools ${_host_dir}/lumeta_asset_generator)
else()
  lumeta_add_asset_generator(lumeta_asset_generator lumeta_siphash)
  set_property(GLOBAL PROPERTY LUMETA_ASSET_GENERATOR $<TARGET_FILE:lumeta_asset_generator>)
  set_property(GLOBAL PROPERTY LUMETA_ASSET_GENERATOR_DEPENDS lumeta_asset_generator)
endif()

function(lumeta_generate_assets target)
  cmake_parse_arguments(A "" "HOME;PAGE" "" ${ARGN})
  if(NOT A_HOME)
    message(FATAL_ERROR "lumeta_generate_assets(${target}): HOME is required")
  endif()
  set(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../..)
  get_property(generator GLOBAL PROPERTY LUMETA_ASSET_GENERATOR)
  get_property(generator_depends GLOBAL PROPERTY LUMETA_ASSET_GENERATOR_DEPENDS)
  set(page ${root}/src/index.html)
  if(A_PAGE)
    set(page ${A_PAGE})
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${generator} ${page} ${A_HOME} ${out}
    DEPENDS ${page} ${generator_depends}
    COMMENT "Generating the asset table ${target} (online home ${A_HOME})"
    VERBATIM)
  # Constant data only: it needs the platform's asset table types, none of its code.
  add_library(${target} STATIC ${out})
  target_include_directories(${target} PUBLIC ${root}/shell/src ${root}/platform/local_origin/include)
endfunction()

# The program's own table. lumeta_shell refers to asset_record() without defining it: each program
# links the table it serves (tests build programs with a loopback online home).
lumeta_generate_assets(lumeta_assets HOME "${LUMETA_HOME}")
target_link_libraries(lumeta PRIVATE lumeta_assets)

# The generator's portable logic, for its unit tests on both targets and the fuzz target. The
# key hashing that it shares with the lookup (platform/local_origin/src/asset_table_hash.cpp) comes from the
# consumer: lumeta_local_origin, or that source compiled into a fuzz target.
if(LUMETA_TESTS OR LUMETA_FUZZ)
  add_library(lumeta_asset_tools STATIC
    ${CMAKE_CURRENT_LIST_DIR}/src/page_home.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/perfect_hash_search.cpp)
  target_include_directories(lumeta_asset_tools
    PUBLIC ${CMAKE_CURRENT_LIST_DIR}/src ${CMAKE_CURRENT_LIST_DIR}/../../platform/local_origin/include)
endif()
