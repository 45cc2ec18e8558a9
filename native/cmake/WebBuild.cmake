# Building the page with Vite into a folder, with the origins it talks to.

file(GLOB_RECURSE CORVANE_WEB_SOURCES CONFIGURE_DEPENDS
  "${CORVANE_ROOT}/web/src/*"
  "${CORVANE_ROOT}/web/public/*")
list(APPEND CORVANE_WEB_SOURCES
  "${CORVANE_ROOT}/web/index.html"
  "${CORVANE_ROOT}/web/vite.config.ts"
  "${CORVANE_ROOT}/web/package.json"
  "${CORVANE_ROOT}/web/package-lock.json")
list(FILTER CORVANE_WEB_SOURCES EXCLUDE REGEX "\\.test\\.ts$")

find_program(NPM_EXECUTABLE npm REQUIRED)

# corvane_page_build(<target> <out_dir> <cdn_origin> <service_origin>)
# Adds <target>, which leaves the built page in <out_dir>.
function(corvane_page_build target out_dir cdn service)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -E env
            "CORVANE_CDN_BASE_URL=${cdn}"
            "CORVANE_SERVICE_BASE_URL=${service}"
            "CORVANE_PAGE_OUT_DIR=${out_dir}"
            "${NPM_EXECUTABLE}" run --silent build -- --logLevel warn
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    WORKING_DIRECTORY "${CORVANE_ROOT}/web"
    DEPENDS ${CORVANE_WEB_SOURCES}
    COMMENT "Building the page into ${out_dir}"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${stamp}")
  # Vite refuses to run two builds of one project at once: chain the page
  # builds so that they run one after the other.
  get_property(previous GLOBAL PROPERTY CORVANE_LAST_PAGE_TARGET)
  if(previous)
    add_dependencies(${target} ${previous})
  endif()
  set_property(GLOBAL PROPERTY CORVANE_LAST_PAGE_TARGET ${target})
  set_property(TARGET ${target} PROPERTY PAGE_DIR "${out_dir}")
  set_property(TARGET ${target} PROPERTY PAGE_STAMP "${stamp}")
endfunction()
