# Embedding a page folder into the program at build time.
#
# corvane_embedded_files(<lib_target> <page_target>)
#   A static library holding the files that <page_target> (see WebBuild.cmake:
#   properties PAGE_DIR and PAGE_STAMP) leaves in its folder; rebuilt whenever
#   the page is. Its generated header <embedded_files.hpp> declares
#   `shell::EmbeddedFiles embedded_files();`.
#
# corvane_embedded_folder(<lib_target> <folder> [<function>])
#   The same for a folder of the source tree (test pages); with <function>,
#   the header <<function>.hpp> declares `shell::EmbeddedFiles <function>();`
#   so that several folders can live in one program.

set(CORVANE_SHELL_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/../scripts/bridge.js"
    CACHE INTERNAL "The scripts the shell injects into every page, in order")

function(_corvane_embedded_library lib folder function)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${lib}")
  set(source "${out_dir}/${function}.cpp")
  set(header "${out_dir}/include/${function}.hpp")
  file(MAKE_DIRECTORY "${out_dir}/include")
  file(WRITE "${header}.tmp"
       "// Generated; do not edit.\n#pragma once\n\n#include \"shell/context.hpp\"\n\n"
       "shell::EmbeddedFiles ${function}();\n")
  file(COPY_FILE "${header}.tmp" "${header}" ONLY_IF_DIFFERENT)
  add_custom_command(
    OUTPUT "${source}"
    COMMAND corvane_embed page "${folder}" "${source}" ${function} ${CORVANE_SHELL_SCRIPTS}
    DEPENDS corvane_embed ${CORVANE_SHELL_SCRIPTS} ${ARGN}
    COMMENT "Embedding ${folder}"
    VERBATIM)
  add_library(${lib} STATIC "${source}")
  target_include_directories(${lib} PUBLIC "${out_dir}/include")
  target_link_libraries(${lib} PUBLIC corvane_shell)
endfunction()

function(corvane_embedded_files lib page_target)
  get_target_property(page_dir ${page_target} PAGE_DIR)
  get_target_property(page_stamp ${page_target} PAGE_STAMP)
  _corvane_embedded_library(${lib} "${page_dir}" embedded_files "${page_stamp}")
  add_dependencies(${lib} ${page_target})
endfunction()

function(corvane_embedded_folder lib folder)
  set(function embedded_files)
  if(ARGC GREATER 2)
    set(function "${ARGV2}")
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*")
  _corvane_embedded_library(${lib} "${folder}" ${function} ${files})
endfunction()
