# An edition build (SETUP_EDITION_ONLY) shares with the main build what is
# the same in every edition: the setup's library and entry point, the disc
# checker's objects, the archive writer, the trial's watcher and the
# template Wine prefix. It compiles only what carries the edition's title
# and archive.
#
# The main build describes these parts in MAIN/shared/; an edition build
# brings them up to date through the main build before it links, so that
# it never links parts older than the sources.
set(SETUP_MAIN_BUILD "" CACHE PATH
  "Main build whose shared parts an edition build (SETUP_EDITION_ONLY) uses; default: the repository's build/ when it is one; OFF: none")
set(SHARED_PARTS_FILE shared/parts.cmake)
set(SHARED_TARGETS_FILE shared/targets.cmake)

# The main build's side: the description of its shared parts. An edition
# build describes the parts it uses, so that a further edition can be
# built from it as from the main build.
function(share_with_edition_builds)
  if(SHARED_MAIN_BUILD)
    foreach(file ${SHARED_PARTS_FILE} ${SHARED_TARGETS_FILE})
      configure_file(${SHARED_MAIN_BUILD}/${file} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
    endforeach()
    return()
  endif()
  export(TARGETS setup_core setup_entry check_disc_core FILE ${CMAKE_BINARY_DIR}/${SHARED_TARGETS_FILE})
  set(template "")
  set(watcher "")
  set(pacer "")
  set(parts "setup_core setup_entry check_disc_core")
  if(TARGET wine_template)
    set(template ${CMAKE_BINARY_DIR}/wine/template)
    set(watcher $<TARGET_FILE:sample_watch>)
    set(pacer $<TARGET_FILE:page_pacer>)
    string(APPEND parts " wine_template sample_watch")
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/shared/parts.cmake.in CONTENT [[
# Written by the main build for edition builds (cmake/SharedMainBuild.cmake).
set(MAIN_BUILD_DIR "@CMAKE_BINARY_DIR@")
set(MAIN_BUILD_SOURCE_DIR "@CMAKE_SOURCE_DIR@")
set(MAIN_BUILD_CXX_COMPILER "@CMAKE_CXX_COMPILER@")
set(MAIN_BUILD_TARGETS @parts@)
set(MAIN_BUILD_HOST_TOOLS "@HOST_TOOLS_BINARY_DIR@")
set(MAIN_BUILD_WINE_TEMPLATE "@template@")
set(MAIN_BUILD_WATCHER "@watcher@")
set(MAIN_BUILD_PAGE_PACER "@pacer@")
]] @ONLY)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/${SHARED_PARTS_FILE} INPUT ${CMAKE_BINARY_DIR}/shared/parts.cmake.in)
endfunction()

# The edition build's side. Sets SHARED_MAIN_BUILD to the main build used,
# or leaves it empty when the edition builds every part itself.
macro(use_shared_main_build)
  set(SHARED_MAIN_BUILD "")
  if(SETUP_MAIN_BUILD)
    set(SHARED_MAIN_BUILD "${SETUP_MAIN_BUILD}")
  elseif("${SETUP_MAIN_BUILD}" STREQUAL "" AND EXISTS ${CMAKE_SOURCE_DIR}/build/${SHARED_PARTS_FILE})
    get_filename_component(default_main ${CMAKE_SOURCE_DIR}/build REALPATH)
    get_filename_component(this_build ${CMAKE_BINARY_DIR} REALPATH)
    if(NOT default_main STREQUAL this_build)
      set(SHARED_MAIN_BUILD ${default_main})
    endif()
  endif()
  if(SHARED_MAIN_BUILD)
    get_filename_component(SHARED_MAIN_BUILD ${SHARED_MAIN_BUILD} ABSOLUTE)
    if(NOT EXISTS ${SHARED_MAIN_BUILD}/${SHARED_PARTS_FILE})
      message(FATAL_ERROR "SETUP_MAIN_BUILD=${SHARED_MAIN_BUILD} is not a build of the setup: "
                          "configure and build it first (scripts/prepare.sh makes build/)")
    endif()
    include(${SHARED_MAIN_BUILD}/${SHARED_PARTS_FILE})
    get_filename_component(main_source ${MAIN_BUILD_SOURCE_DIR} REALPATH)
    get_filename_component(this_source ${CMAKE_SOURCE_DIR} REALPATH)
    if(NOT main_source STREQUAL this_source)
      message(FATAL_ERROR "SETUP_MAIN_BUILD=${SHARED_MAIN_BUILD} is a build of ${MAIN_BUILD_SOURCE_DIR}, "
                          "not of ${CMAKE_SOURCE_DIR}")
    endif()
    if(NOT MAIN_BUILD_CXX_COMPILER STREQUAL CMAKE_CXX_COMPILER)
      message(FATAL_ERROR "SETUP_MAIN_BUILD=${SHARED_MAIN_BUILD} compiles with ${MAIN_BUILD_CXX_COMPILER}, "
                          "this build with ${CMAKE_CXX_COMPILER}")
    endif()
    include(${SHARED_MAIN_BUILD}/${SHARED_TARGETS_FILE})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${SHARED_MAIN_BUILD}/${SHARED_PARTS_FILE} ${SHARED_MAIN_BUILD}/${SHARED_TARGETS_FILE})
    if(NOT EXISTS ${MAIN_BUILD_HOST_TOOLS}/CMakeCache.txt)
      message(FATAL_ERROR "The main build ${MAIN_BUILD_DIR} has not been built yet: cmake --build ${MAIN_BUILD_DIR}")
    endif()
    message(STATUS "Edition build: sharing the setup's library, the checker, zr4tool, the watcher and the "
                   "Wine prefix with the main build ${MAIN_BUILD_DIR}")
    # As many jobs as this machine lets the build use.
    execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT jobs)
      set(jobs 4)
    endif()
    # One edition build at a time brings them up to date: editions for
    # several titles may be built at once.
    set(lock flock ${MAIN_BUILD_DIR}/shared/parts.lock)
    add_custom_target(main_build_parts
      COMMAND ${lock} ${CMAKE_COMMAND} --build ${MAIN_BUILD_DIR} --target ${MAIN_BUILD_TARGETS} --parallel ${jobs}
      COMMAND ${lock} ${CMAKE_COMMAND} --build ${MAIN_BUILD_HOST_TOOLS} --target zr4tool --parallel ${jobs}
      COMMENT "Bringing the parts shared with the main build ${MAIN_BUILD_DIR} up to date"
      VERBATIM)
  else()
    message(STATUS "Edition build: no main build to share (SETUP_MAIN_BUILD); building every part here")
  endif()
endmacro()
