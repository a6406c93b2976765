# Project-wide helpers. Every component adds its targets with these so that flags and test
# registration stay in one place.

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(LUMETA_WINDOWS ON)
else()
  set(LUMETA_WINDOWS OFF)
endif()

# Test scripts run with Debian's Python, which has the packages that scripts/setup installs
# (python3-xlib); another python3 earlier on PATH would not.
set(LUMETA_PYTHON /usr/bin/python3 CACHE FILEPATH "Python for test scripts")

macro(lumeta_project_flags)
  add_compile_options(-Wall -Wextra -Werror
                      "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
  # The sanitizer and fuzz builds instrument every target, so that each library that a test or a
  # fuzz target exercises is checked; an error report ends the process.
  if(LUMETA_SANITIZE OR LUMETA_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
  # The fuzz build adds the fuzzer's coverage instrumentation; the targets add its entry point.
  if(LUMETA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  if(LUMETA_WINDOWS)
    add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                            WINVER=0x0A00)
    add_compile_options(-finput-charset=UTF-8 -fexec-charset=UTF-8)
  endif()
endmacro()

# lumeta_unit_test(NAME SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest executable registered with CTest. In the Windows build CTest runs it through
# CMAKE_CROSSCOMPILING_EMULATOR (wine64).
function(lumeta_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "unit;${T_LABELS}" TIMEOUT 600)
endfunction()

# lumeta_script_test(NAME COMMAND ... [LABELS ...] [ENVIRONMENT ...])
# A test driven by a script (Python or shell) that runs a built program.
function(lumeta_script_test name)
  cmake_parse_arguments(T "" "" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 900)
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()

# lumeta_fuzz_target(NAME SOURCES ... LIBS ...): a libFuzzer target (clang, ASan + UBSan; the
# fuzz build instruments every library it links).
function(lumeta_fuzz_target name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# Adds every immediate sub-folder that has a CMakeLists.txt, in name order, so that a new
# component needs no edit of its parent.
macro(lumeta_add_subdirectories)
  file(GLOB _lumeta_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _lumeta_children)
  foreach(_child IN LISTS _lumeta_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
