# jux_add_resources(<target> <file.jrc> [DEFINE_FILES h1 h2 ...])
# Compiles the module's resource file with jrc.py into a source of <target>;
# the module's resources are then found by its instance handle.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(JUX_JRC ${CMAKE_CURRENT_LIST_DIR}/jrc.py CACHE INTERNAL "")
# Kept in the cache: targets made from a deferred call in another folder
# do not see the variables find_package set here.
set(JUX_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "")
set(JUX_JRC_HEADERS
  ${CMAKE_SOURCE_DIR}/platform/include/winuser.h
  ${CMAKE_SOURCE_DIR}/platform/include/windlg.h CACHE INTERNAL "")

function(jux_add_resources target file)
  cmake_parse_arguments(R "" "" "DEFINE_FILES" ${ARGN})
  get_filename_component(source ${file} ABSOLUTE)
  get_filename_component(stem ${file} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_jrc.cpp)
  set(args)
  foreach(h ${JUX_JRC_HEADERS} ${R_DEFINE_FILES})
    get_filename_component(habs ${h} ABSOLUTE)
    list(APPEND args --define-file ${habs})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${JUX_PYTHON} ${JUX_JRC} ${source} ${out} ${args} --dep ${out}.d
    DEPENDS ${source} ${JUX_JRC} ${JUX_JRC_HEADERS} ${R_DEFINE_FILES}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Every resource file registers itself under the same names.
  set_source_files_properties(${out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${target} PRIVATE jux_controls)
endfunction()
