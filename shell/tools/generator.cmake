# lumeta_add_asset_generator(<name> <siphash target>): the build-time generator of the asset
# table, a program for the build machine. Used by the main build when it builds for the machine
# it runs on, and by the host-tools project (host/) in a cross build.
set(_lumeta_tools_dir ${CMAKE_CURRENT_LIST_DIR})
function(lumeta_add_asset_generator name siphash_target)
  set(root ${_lumeta_tools_dir}/../..)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
  add_executable(${name}
    ${_lumeta_tools_dir}/src/generator_main.cpp
    ${_lumeta_tools_dir}/src/page_home.cpp
    ${_lumeta_tools_dir}/src/perfect_hash_search.cpp
    ${_lumeta_tools_dir}/src/table_source.cpp
    ${root}/platform/local_origin/src/asset_table_hash.cpp)
  target_include_directories(${name} PRIVATE ${root}/platform/local_origin/include)
  target_link_libraries(${name} PRIVATE ${siphash_target} PkgConfig::BROTLIENC)
endfunction()
