# Language packs: one shared library per component and language, holding the
# component's texts and exporting only MUI_GetString.
include_guard(GLOBAL)

# jux_language_packs(PREFIX FOLDER COUNT)
# For each language L, <Language>/Texts.txt beside the caller becomes
# <program folder>/FOLDER/<PREFIX>L.so with COUNT texts; target langpack_<PREFIX>L.
function(jux_language_packs prefix folder count)
  # Each language with the code page its texts are stored in.
  set(languages English 65001 Russian 1251 Czech 65001)
  while(languages)
    list(POP_FRONT languages language codepage)
    set(name ${prefix}${language})
    set(table ${CMAKE_CURRENT_SOURCE_DIR}/${language}/Texts.txt)
    set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/${language})
    add_custom_command(
      OUTPUT ${gen_dir}/LangTable.inc
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gen_dir}
      COMMAND jux_langtable_gen ${table} ${gen_dir}/LangTable.inc ${codepage} ${count}
      DEPENDS ${table} jux_langtable_gen
      COMMENT "Text table of ${name}"
      VERBATIM)
    add_library(langpack_${name} MODULE ${CMAKE_SOURCE_DIR}/Langs/pack/LangPack.cpp ${gen_dir}/LangTable.inc)
    target_include_directories(langpack_${name} PRIVATE ${gen_dir})
    target_link_libraries(langpack_${name} PRIVATE jux_common)
    # Only jux_common is needed at run time, not what it links publicly.
    target_link_options(langpack_${name} PRIVATE -Wl,--as-needed)
    set_target_properties(langpack_${name} PROPERTIES
      OUTPUT_NAME ${name}
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    jux_program_module(langpack_${name} ${folder})
  endwhile()
endfunction()
