# Names of corrected files: taken as UTF-8 from the folder and kept in the
# archive in code page 932, ソ and 表 (whose second byte is 0x5C) included,
# and given back by list and extract; a name of more than 14 bytes in code
# page 932, one it cannot write, or one it writes as another name (the yen
# sign becomes a backslash, the overline a tilde), is refused by the build's check and by
# zr4tool pack, naming the file. extract refuses members whose names would
# leave its folder (patched into an archive, since pack makes none).
# cmake -DZR4TOOL=... -DSOURCE_DIR=... -DWORK_DIR=... -P update_member_names.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
include(${SOURCE_DIR}/cmake/SetupEdition.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(good ${WORK_DIR}/good)
file(MAKE_DIRECTORY ${good})
# 14 bytes in code page 932, 19 in UTF-8.
set(japanese "ソ表表表表.TXT")
file(WRITE ${good}/${japanese} "corrected\n")
set(short "ソ.TXT")
file(WRITE ${good}/${short} "short\n")
file(WRITE ${good}/UPDATE.INI "[UPDATE]\n")
check_update_member_names(${good} ${WORK_DIR}/scratch)
run(${ZR4TOOL} pack ${WORK_DIR}/good.zr4 ${good})
file(READ ${WORK_DIR}/good.zr4 archive HEX)
# ソ 83 5C, 表 95 5C
if(NOT archive MATCHES "835c955c955c955c955c2e545854")
  message(FATAL_ERROR "the archive does not hold ${japanese} in code page 932")
endif()
run(${ZR4TOOL} list ${WORK_DIR}/good.zr4)
if(NOT last_output MATCHES "\n${japanese} ")
  message(FATAL_ERROR "zr4tool list does not show ${japanese}:\n${last_output}")
endif()
# The columns line up on a terminal, where ソ is two columns wide: "ソ.TXT"
# is six of the fourteen, as "UPDATE.INI" is ten of them.
# CMake's expressions have no counted repeats.
string(REPEAT " " 10 ten_blanks)
string(REPEAT " " 6 six_blanks)
if(NOT last_output MATCHES "\n${short}${ten_blanks}(plain|compressed) " OR
   NOT last_output MATCHES "\nUPDATE.INI${six_blanks}(plain|compressed) ")
  message(FATAL_ERROR "zr4tool list does not align ${short} by its width:\n${last_output}")
endif()
run(${ZR4TOOL} extract ${WORK_DIR}/good.zr4 ${WORK_DIR}/out)
file(READ ${WORK_DIR}/out/${japanese} extracted)
if(NOT extracted STREQUAL "corrected\n")
  message(FATAL_ERROR "zr4tool extract did not give back ${japanese}")
endif()

# Refused names: the build's check at configure time and zr4tool pack.
foreach(case "ソ表表表表表.TX|takes 15 bytes in code page 932" "한국.TXT|cannot be written in code page 932"
             "ABCDEFGHIJK.TXT|takes 15 bytes in code page 932"
             "¥A.TXT|does not come back from code page 932 as it is"
             # The overline becomes a tilde, which no backslash check sees:
             # only the way back does.
             "A‾.TXT|does not come back from code page 932 as it is")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 expected)
  set(folder ${WORK_DIR}/refused-${name})
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/UPDATE.INI "[UPDATE]\n")
  file(WRITE ${folder}/${name} "x")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DFOLDER=${folder} -DSCRATCH=${WORK_DIR}/scratch
                          -P ${CMAKE_CURRENT_LIST_DIR}/update_member_names_check.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\n" " " said "${out}${err}")
  string(REGEX REPLACE " +" " " said "${said}")
  if(rc EQUAL 0 OR NOT said MATCHES "${folder}/${name}: its name ${expected}")
    message(FATAL_ERROR "the build's check took ${name} (${rc}):\n${out}${err}")
  endif()
  execute_process(COMMAND ${ZR4TOOL} pack ${WORK_DIR}/refused.zr4 ${folder}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "${name}")
    message(FATAL_ERROR "zr4tool pack took ${name} (${rc}):\n${out}${err}")
  endif()
endforeach()

# A folder with several such names: the build's check names every one in
# one configuration, and not the good name beside them.
set(folder ${WORK_DIR}/refused-together)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${folder}/UPDATE.INI "[UPDATE]\n")
set(bad_names "ソ表表表表表.TX" "한국.TXT" "¥A.TXT")
foreach(name ${bad_names} ${japanese})
  file(WRITE ${folder}/${name} "x")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DFOLDER=${folder} -DSCRATCH=${WORK_DIR}/scratch
                        -P ${CMAKE_CURRENT_LIST_DIR}/update_member_names_check.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
foreach(name ${bad_names})
  if(rc EQUAL 0 OR NOT "${out}${err}" MATCHES "${folder}/${name}: its name")
    message(FATAL_ERROR "the build's check did not name ${name} among the others (${rc}):\n${out}${err}")
  endif()
endforeach()
if("${out}${err}" MATCHES "${japanese}: its name")
  message(FATAL_ERROR "the build's check refused the good name ${japanese}:\n${out}${err}")
endif()

# Names that leave the folder: ".." and names holding a slash or a
# backslash, written over members of the same length in a plain directory.
file(MAKE_DIRECTORY ${WORK_DIR}/plain)
file(WRITE ${WORK_DIR}/plain/QQ "x")
file(WRITE ${WORK_DIR}/plain/RRR "x")
run(${ZR4TOOL} pack ${WORK_DIR}/plain.zr4 ${WORK_DIR}/plain)
foreach(case "QQ|.." "RRR|A/B" "RRR|A\\B")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 from)
  list(GET case 1 to)
  set(patched ${WORK_DIR}/patched.zr4)
  run(python3 ${CMAKE_CURRENT_LIST_DIR}/rename_member.py ${WORK_DIR}/plain.zr4 ${patched} ${from} ${to})
  file(REMOVE_RECURSE ${WORK_DIR}/leaving)
  file(MAKE_DIRECTORY ${WORK_DIR}/leaving)
  execute_process(COMMAND ${ZR4TOOL} extract ${patched} ${WORK_DIR}/leaving/out
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(GLOB_RECURSE written RELATIVE ${WORK_DIR}/leaving ${WORK_DIR}/leaving/*)
  list(FILTER written EXCLUDE REGEX "^out/QQ$")
  if(NOT rc EQUAL 1 OR NOT err MATCHES "refusing member name" OR written)
    message(FATAL_ERROR "zr4tool extract took the member ${to} (${rc}), wrote ${written}:\n${out}${err}")
  endif()
endforeach()
message(STATUS "member names checked")
