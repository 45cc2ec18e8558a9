# The program's generated application context.
#
# corvane_app_context(<lib_target> <page_target> <cdn_origin> <service_origin>)
#   A static library providing `shell::Context corvane::create_app_context();`
#   (header "app_context.hpp") with the files of <page_target> embedded and the
#   two origins in the content-security policy. Call it after the shell's
#   folder has been added.

set(CORVANE_CONFIG_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")
set(CORVANE_ICON_DIR "${CMAKE_CURRENT_LIST_DIR}/../icons" CACHE INTERNAL "")

function(corvane_app_context lib page_target cdn service)
  corvane_embedded_files(${lib}_files ${page_target})

  set(icon "${CORVANE_ICON_DIR}/128x128.png")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${icon}" "${CORVANE_CONFIG_DIR}/app_context.cpp.in")
  file(READ "${icon}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," CORVANE_ICON_BYTES "${hex}")
  set(CORVANE_CONTEXT_CDN "${cdn}")
  set(CORVANE_CONTEXT_SERVICE "${service}")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${lib}/app_context.cpp")
  configure_file("${CORVANE_CONFIG_DIR}/app_context.cpp.in" "${source}" @ONLY)

  add_library(${lib} STATIC "${source}")
  target_include_directories(${lib} PUBLIC "${CORVANE_CONFIG_DIR}")
  target_link_libraries(${lib} PUBLIC ${lib}_files corvane_shell)
endfunction()
