# zr4tool on a built SETUP.EXE: list and extract read the archive the
# executable carries, as they read the archive file itself; a cut or
# foreign program file fails with a message, never with a crash.
# cmake -DZR4TOOL=... -DEDITION=SETUP.EXE -DARCHIVE=update.zr4 -DUPDATE_FOLDER=...
#       -DOTHER_PROGRAM=setup.dll -DWORK_DIR=... -P zr4tool_reads_a_setup.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

function(expect_refusal file expected)
  execute_process(COMMAND ${ZR4TOOL} list ${file} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "1" OR NOT err MATCHES "${expected}")
    message(FATAL_ERROR "zr4tool list ${file}: exit ${rc}, expected 1 and \"${expected}\"\n${out}${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run(${ZR4TOOL} list ${ARCHIVE})
set(from_archive "${last_output}")
run(${ZR4TOOL} list ${EDITION})
if(NOT last_output STREQUAL from_archive)
  message(FATAL_ERROR "the listing of ${EDITION}:\n${last_output}differs from that of ${ARCHIVE}:\n${from_archive}")
endif()

run(${ZR4TOOL} extract ${EDITION} ${WORK_DIR}/out)
file(GLOB expected RELATIVE ${UPDATE_FOLDER} LIST_DIRECTORIES false ${UPDATE_FOLDER}/*)
file(GLOB extracted RELATIVE ${WORK_DIR}/out ${WORK_DIR}/out/*)
list(SORT expected)
list(SORT extracted)
if(NOT expected STREQUAL extracted OR NOT expected)
  message(FATAL_ERROR "extracted ${extracted}, expected ${expected}")
endif()
foreach(name ${expected})
  run(${CMAKE_COMMAND} -E compare_files ${UPDATE_FOLDER}/${name} ${WORK_DIR}/out/${name})
endforeach()

expect_refusal(${OTHER_PROGRAM} "without an update archive \\(resource UPDATE 102\\)")
# Cut in the DOS header, in the PE headers, in the section table, and in
# the archive (the last "ZR4\0" of the file: the resources follow the code
# and its constants).
file(READ ${EDITION} whole HEX)
string(FIND "${whole}" "5a523400" magic REVERSE)
math(EXPR in_archive "${magic} / 2 + 20")
foreach(kept 40 200 500 ${in_archive})
  execute_process(COMMAND head -c ${kept} ${EDITION} OUTPUT_FILE ${WORK_DIR}/cut-${kept}.exe)
  expect_refusal(${WORK_DIR}/cut-${kept}.exe "a damaged program file \\(")
endforeach()

run(${ZR4TOOL} --help)
if(NOT last_output MATCHES "resource UPDATE 102")
  message(FATAL_ERROR "zr4tool --help does not say what ARCHIVE may be:\n${last_output}")
endif()
