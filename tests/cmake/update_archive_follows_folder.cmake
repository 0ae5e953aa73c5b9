# The update archive follows the update folder's list of files: a file
# added, renamed or deleted repacks it, also where no file is newer than
# the archive (a file moved in keeps its old time, a deleted one leaves
# nothing newer behind).
# cmake -DSOURCE_DIR=... -DMAIN_BUILD=... -DUPDATE_FOLDER=... -DWORK_DIR=... -P update_archive_follows_folder.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

set(edition ${WORK_DIR}/edition)
set(update ${WORK_DIR}/update)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/aside)
file(COPY ${UPDATE_FOLDER}/ DESTINATION ${update})
file(WRITE ${WORK_DIR}/aside/NEW.TXT "a corrected file added later\n")
run(touch -d "2001-01-01 00:00:00" ${WORK_DIR}/aside/NEW.TXT)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${edition} -DSETUP_EDITION_ONLY=ON -DSETUP_MAIN_BUILD=${MAIN_BUILD}
    -DSETUP_UPDATE_FOLDER=${update})

# Builds the edition and checks that its SETUP.EXE carries exactly the
# members given.
function(expect_members step)
  run(${CMAKE_COMMAND} --build ${edition} --target setup)
  run(${edition}/host/zr4tool list ${edition}/src/SETUP.EXE)
  string(REGEX MATCHALL "\n[A-Z.]+ " listed "${last_output}")
  string(REPLACE "\n" "" listed "${listed}")
  string(REPLACE " " "" listed "${listed}")
  list(SORT listed)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT listed STREQUAL expected)
    message(FATAL_ERROR "${step}: the archive holds ${listed}, the folder ${expected}")
  endif()
endfunction()

expect_members("the first build" DATA.BIN GHOST.TXT MANUAL.TXT README.TXT UPDATE.INI)
file(RENAME ${WORK_DIR}/aside/NEW.TXT ${update}/NEW.TXT)
expect_members("a file added" DATA.BIN GHOST.TXT MANUAL.TXT NEW.TXT README.TXT UPDATE.INI)
file(RENAME ${update}/NEW.TXT ${update}/RENAMED.TXT)
expect_members("a file renamed" DATA.BIN GHOST.TXT MANUAL.TXT README.TXT RENAMED.TXT UPDATE.INI)
file(REMOVE ${update}/RENAMED.TXT)
expect_members("a file deleted" DATA.BIN GHOST.TXT MANUAL.TXT README.TXT UPDATE.INI)
message(STATUS "the archive followed every change of the folder's list")
