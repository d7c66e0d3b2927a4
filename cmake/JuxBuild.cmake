# Shared build rules: warnings, sanitizers, tests and the program folder.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# ccache, when installed, keeps compiled objects in the user's cache folder.
# Paths are taken relative to the source tree so that another clone of it
# hits the same entries.
find_program(JUX_CCACHE ccache)
if(JUX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${JUX_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# The ThreadSanitizer build makes only the tests labelled for it.
add_custom_target(tsan_tests)

if(JUX_SANITIZE STREQUAL "asan")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(JUX_SANITIZE STREQUAL "tsan")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT JUX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "JUX_SANITIZE must be empty, asan or tsan")
endif()

if(JUX_FUZZ)
  # Overflows and bad shifts stop the fuzzer as crashes do.
  # The vptr check is left out: fuzzers link plug-in engines that call the
  # program's services without the program's type information.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-sanitize=vptr -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every subfolder of DIR that has a CMakeLists.txt, in name order.
function(jux_add_subdirectories dir)
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# The test framework and the standard headers most tests include, compiled
# once and reused by every test executable. A test whose flags do not fit the
# precompiled header reads the headers themselves instead.
function(jux_test_pch)
  if(TARGET jux_test_pch)
    return()
  endif()
  add_executable(jux_test_pch ${CMAKE_SOURCE_DIR}/cmake/testpch/TestPch.cpp)
  target_link_libraries(jux_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(jux_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <chrono> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <mutex> <set> <sstream> <string> <thread> <vector>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without the headers' times in it, a header cached by ccache fits a
    # fresh checkout of the same headers.
    target_compile_options(jux_test_pch PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# jux_add_test(NAME SOURCES a.cpp b.cpp LIBS x y [LABELS tsan net ...] [TIMEOUT s])
# One GoogleTest executable, registered as one CTest test.
# Label "tsan" marks the concurrency tests that the ThreadSanitizer build runs.
function(jux_add_test name)
  if(NOT JUX_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  jux_test_pch()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM jux_test_pch)
  # Test files each keep their own helpers in anonymous namespaces.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests UNITY_BUILD OFF)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    if("tsan" IN_LIST T_LABELS)
      add_dependencies(tsan_tests ${name})
    endif()
  endif()
endfunction()

# Puts a module into the program folder: SUBDIR "" for the program itself,
# "Protos/Vup" for a plug-in, "Langs" for a language pack. Modules there are
# named without the "lib" prefix (Protos/Vup/Vup.so, Langs/Jux_English.so).
# Each finds the folder's libraries through a run path relative to itself
# only, so that a copy of the folder runs without the build tree.
function(jux_program_module target subdir)
  get_target_property(type ${target} TYPE)
  set(out ${JUX_PROGRAM_DIR})
  set(rpath "\$ORIGIN")
  if(NOT subdir STREQUAL "")
    set(out ${JUX_PROGRAM_DIR}/${subdir})
    file(RELATIVE_PATH up ${out} ${JUX_PROGRAM_DIR})
    string(REGEX REPLACE "/$" "" up "${up}")
    set(rpath "\$ORIGIN/${up}")
  endif()
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${rpath}")
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out})
  else()
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${out} PREFIX "")
  endif()
endfunction()
