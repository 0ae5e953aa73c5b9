# An edition of the setup program: the entry point and setup_core as every
# edition has them, with its own expected game title and its own update
# archive as resource UPDATE 102.
#
#   add_setup_edition(TARGET <target> NAME <file name without .EXE>
#                     UPDATE_FOLDER <folder>)   # the folder's files, packed
#   add_setup_edition(TARGET <target> NAME <file name without .EXE>
#                     ARCHIVE <file>)           # a ready archive, as it is
#   ... [TITLE <title>]                         # default SETUP_EXPECTED_GAME_TITLE
#   ... [MANIFEST <file>]                       # default res/setup.manifest
#
# res/setup.rc names the archive "update.zr4", and the resource compiler
# takes the first include folder that holds a file of that name; each
# edition's archive therefore lies in a folder of its own that comes first,
# and so does an edition's own manifest (the tests' editions without the
# code page element), copied there as setup.manifest.

# Fails the configuration when the title does not fit where the program
# holds it: the disc's GameTitle, which must equal it, is kept in a 260-byte
# field (258 bytes of it, see below), and the insert-disc prompt
# "DVD-ROMドライブに「%s」ゲームディスクを入れて下さい" (src/app/win_main.cpp)
# is formatted into a 1024-byte message buffer. A longer title would still
# find its disc but come out cut in the caption, the pages and the uninstall
# entry. Both are counted in code page 932, as the program holds them;
# scratch is a folder for the conversion's files.
function(check_edition_title_fits title scratch)
  set(title_field_size 260)
  set(message_buffer_size 1024)
  set(prompt_without_title "DVD-ROMドライブに「」ゲームディスクを入れて下さい")
  file(MAKE_DIRECTORY ${scratch})
  foreach(part title prompt_without_title)
    file(WRITE ${scratch}/${part}.utf8 "${${part}}")
    execute_process(COMMAND iconv -f UTF-8 -t CP932 ${scratch}/${part}.utf8
                    OUTPUT_FILE ${scratch}/${part}.cp932 RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      message(FATAL_ERROR "The edition title \"${title}\" cannot be written in code page 932")
    endif()
    file(SIZE ${scratch}/${part}.cp932 ${part}_bytes)
  endforeach()
  # The loader reads the disc's GameTitle giving the reader one byte less
  # than the field, so the field keeps at most two bytes less than its size.
  math(EXPR room "${title_field_size} - 2")
  set(holder "the GameTitle field")
  math(EXPR prompt_room "${message_buffer_size} - 1 - ${prompt_without_title_bytes}")
  if(prompt_room LESS room)
    set(room ${prompt_room})
    set(holder "the insert-disc prompt")
  endif()
  if(title_bytes GREATER room)
    message(FATAL_ERROR "The edition title \"${title}\" takes ${title_bytes} bytes in code page 932; "
                        "${holder} has room for ${room}")
  endif()
endfunction()

# Fails the configuration when files of the update folder have names the
# archive cannot hold, naming every such file at once: the setup compares
# member names in code page 932, and a member's name field keeps 14 bytes
# of it. The names are taken as UTF-8, as they stand on this machine.
# scratch is a folder for the conversion's files.
set(UPDATE_MEMBER_NAME_LIMIT 14)
function(check_update_member_names folder scratch)
  file(MAKE_DIRECTORY ${scratch})
  file(GLOB names RELATIVE ${folder} LIST_DIRECTORIES false ${folder}/*)
  set(refused "")
  foreach(name ${names})
    file(WRITE ${scratch}/name.utf8 "${name}")
    execute_process(COMMAND iconv -f UTF-8 -t CP932 ${scratch}/name.utf8
                    OUTPUT_FILE ${scratch}/name.cp932 RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      string(APPEND refused "\n  The corrected file ${folder}/${name}: its name cannot be written in code page 932, "
                            "in which the setup looks for it; rename it")
      continue()
    endif()
    # A few characters (the yen sign, the overline) are written as a near
    # one (a backslash, a tilde), so that the setup would look for another
    # name, or a path.
    execute_process(COMMAND iconv -f CP932 -t UTF-8 ${scratch}/name.cp932
                    OUTPUT_VARIABLE back RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT back STREQUAL name)
      string(APPEND refused "\n  The corrected file ${folder}/${name}: its name does not come back from code page 932 "
                            "as it is (the yen sign and the overline become a backslash and a tilde there); rename it")
      continue()
    endif()
    file(SIZE ${scratch}/name.cp932 bytes)
    if(bytes GREATER UPDATE_MEMBER_NAME_LIMIT)
      string(APPEND refused "\n  The corrected file ${folder}/${name}: its name takes ${bytes} bytes in code page 932; "
                            "an archive member's name holds at most ${UPDATE_MEMBER_NAME_LIMIT}")
    endif()
  endforeach()
  if(refused)
    message(FATAL_ERROR "The update folder ${folder} has names the update archive cannot hold:${refused}")
  endif()
endfunction()

# Writes the source that defines kExpectedGameTitle (UTF-8 here, code page
# 932 once compiled) into folder and returns its path in out_var.
function(edition_title_source out_var folder title)
  check_edition_title_fits("${title}" ${folder}/title-check)
  string(REPLACE "\\" "\\\\" EDITION_TITLE_LITERAL "${title}")
  string(REPLACE "\"" "\\\"" EDITION_TITLE_LITERAL "${EDITION_TITLE_LITERAL}")
  configure_file(${PROJECT_SOURCE_DIR}/res/edition_title.cpp.in ${folder}/edition_title.cpp @ONLY)
  set(${out_var} ${folder}/edition_title.cpp PARENT_SCOPE)
endfunction()

function(add_setup_edition)
  cmake_parse_arguments(EDITION "" "TARGET;NAME;UPDATE_FOLDER;ARCHIVE;TITLE;MANIFEST" "" ${ARGN})
  if(NOT DEFINED EDITION_TITLE)
    set(EDITION_TITLE "${SETUP_EXPECTED_GAME_TITLE}")
  endif()
  if(NOT EDITION_TARGET OR NOT EDITION_NAME OR (NOT EDITION_UPDATE_FOLDER AND NOT EDITION_ARCHIVE))
    message(FATAL_ERROR "add_setup_edition needs TARGET, NAME and UPDATE_FOLDER or ARCHIVE")
  endif()

  set(folder ${PROJECT_BINARY_DIR}/editions/${EDITION_NAME})
  set(archive ${folder}/update.zr4)
  if(EDITION_UPDATE_FOLDER)
    check_update_member_names(${EDITION_UPDATE_FOLDER} ${folder}/name-check)
    # A new list of the folder's files configures the build again; the
    # archive depends on the list itself as well, so that a file added,
    # renamed or deleted repacks it even where no file is newer than it.
    file(GLOB update_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${EDITION_UPDATE_FOLDER}/*)
    list(SORT update_files)
    string(REPLACE ";" "\n" update_list "${update_files}")
    file(CONFIGURE OUTPUT ${folder}/update-files.txt CONTENT "${update_list}\n")
    add_custom_command(
      OUTPUT ${archive}
      COMMAND ${HOST_TOOLS_BINARY_DIR}/zr4tool pack ${archive} ${EDITION_UPDATE_FOLDER}
      DEPENDS host_tools ${HOST_TOOLS_BINARY_DIR}/zr4tool ${update_files} ${folder}/update-files.txt
      COMMENT "Packing the update folder ${EDITION_UPDATE_FOLDER} for ${EDITION_NAME}.EXE")
  else()
    add_custom_command(
      OUTPUT ${archive}
      COMMAND ${CMAKE_COMMAND} -E copy ${EDITION_ARCHIVE} ${archive}
      DEPENDS ${EDITION_ARCHIVE}
      COMMENT "Taking the archive ${EDITION_ARCHIVE} for ${EDITION_NAME}.EXE")
  endif()

  # A script of the edition's own, so that its dependence on this archive
  # is its alone. It also carries the title as its code page 932 bytes
  # (resource EDITIONTITLE 1), so that the disc checker can tell an
  # edition for another title from one with other corrected files.
  edition_title_source(title_source ${folder} "${EDITION_TITLE}")
  # Copied only when it changed, so that a new configuration alone
  # compiles nothing again.
  configure_file(${folder}/title-check/title.cp932 ${folder}/edition-title.cp932 COPYONLY)
  set(script ${folder}/edition.rc)
  file(CONFIGURE OUTPUT ${script} CONTENT "#include \"setup.rc\"\nIDR_EDITION_TITLE EDITIONTITLE \"${folder}/edition-title.cp932\"\n")
  set(manifest ${PROJECT_SOURCE_DIR}/res/setup.manifest)
  if(EDITION_MANIFEST)
    configure_file(${EDITION_MANIFEST} ${folder}/setup.manifest COPYONLY)
    set(manifest ${folder}/setup.manifest)
  endif()
  # The resource script is UTF-8.
  set_source_files_properties(${script} PROPERTIES
    COMPILE_OPTIONS --codepage=65001
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/res/setup.rc;${manifest};${PROJECT_SOURCE_DIR}/res/resource_ids.h;${archive};${folder}/edition-title.cp932")

  add_executable(${EDITION_TARGET} WIN32 ${script} ${title_source})
  set_target_properties(${EDITION_TARGET} PROPERTIES OUTPUT_NAME ${EDITION_NAME} SUFFIX ".EXE")
  target_include_directories(${EDITION_TARGET} BEFORE PRIVATE ${folder})
  target_include_directories(${EDITION_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/res)
  # No link time in the header: the same sources give the same bytes, which
  # the disc checker compares with the disc's SETUP.EXE.
  target_link_libraries(${EDITION_TARGET} PRIVATE setup_entry setup_core -static -Wl,--no-insert-timestamp)
  # A set of discs changes the disc under the running setup: Windows must
  # copy it to the swap file when it starts from removable media, rather
  # than page it in from whichever disc is in the drive (GNU ld has no
  # option for the flag). Before the signing, which is added afterwards.
  add_custom_command(TARGET ${EDITION_TARGET} POST_BUILD
    COMMAND ${HOST_TOOLS_BINARY_DIR}/zr4tool run-from-swap $<TARGET_FILE:${EDITION_TARGET}>
    VERBATIM)
  add_dependencies(${EDITION_TARGET} host_tools)
  if(TARGET main_build_parts)
    add_dependencies(${EDITION_TARGET} main_build_parts)
  endif()
endfunction()
