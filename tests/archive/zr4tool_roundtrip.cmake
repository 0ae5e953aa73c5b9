# zr4tool end to end: pack a folder (both directory forms, both parsers),
# list and extract the archive, and compare contents and modification times
# with the originals. Run as: cmake -DZR4TOOL=... -DWORK_DIR=... -P this file.
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/run_command.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
set(source "${WORK_DIR}/source")
file(MAKE_DIRECTORY "${source}/SUBFOLDER")

string(REPEAT "OverwriteOnly=1\r\nUpdateFile00=data\\script.dat\r\n" 40 ini)
file(WRITE "${source}/UPDATE.INI" "[UPDATE]\r\n${ini}")
file(WRITE "${source}/EMPTY.DAT" "")
file(WRITE "${source}/TINY.TXT" "x")
string(RANDOM LENGTH 3000 RANDOM_SEED 7 noise)
file(WRITE "${source}/NOISE.BIN" "${noise}")
file(WRITE "${source}/SUBFOLDER/IGNORED.TXT" "not packed: only files directly in the folder")
run(touch -d "2001-02-03 04:05:06.7 UTC" "${source}/UPDATE.INI")
run(touch -d "1999-12-31 23:59:59 UTC" "${source}/TINY.TXT")
set(members EMPTY.DAT NOISE.BIN TINY.TXT UPDATE.INI)

foreach(variant "plain" "--compress-directory" "--greedy")
  set(archive "${WORK_DIR}/${variant}.zr4")
  set(out "${WORK_DIR}/out-${variant}")
  if(variant STREQUAL "plain")
    run("${ZR4TOOL}" pack "${archive}" "${source}")
  else()
    run("${ZR4TOOL}" pack ${variant} "${archive}" "${source}")
  endif()
  run("${ZR4TOOL}" list "${archive}")
  set(listing "${last_output}")
  # Sorted by name, the subfolder left out.
  string(REGEX MATCHALL "\n(EMPTY.DAT|NOISE.BIN|TINY.TXT|UPDATE.INI|IGNORED.TXT) " listed "${listing}")
  string(REPLACE "\n" "" listed "${listed}")
  string(REPLACE " " "" listed "${listed}")
  if(NOT listed STREQUAL "${members}")
    message(FATAL_ERROR "${variant}: listed ${listed}, expected ${members}\n${listing}")
  endif()
  if(NOT listing MATCHES "UPDATE.INI +compressed")
    message(FATAL_ERROR "${variant}: UPDATE.INI should be stored compressed\n${listing}")
  endif()

  run("${ZR4TOOL}" extract "${archive}" "${out}")
  foreach(name ${members})
    run(${CMAKE_COMMAND} -E compare_files "${source}/${name}" "${out}/${name}")
    file(TIMESTAMP "${source}/${name}" original "%Y-%m-%d %H:%M:%S" UTC)
    file(TIMESTAMP "${out}/${name}" extracted "%Y-%m-%d %H:%M:%S" UTC)
    if(NOT original STREQUAL extracted)
      message(FATAL_ERROR "${variant}: ${name} time ${extracted}, expected ${original}")
    endif()
  endforeach()
endforeach()

# The same folder packs to the same bytes.
run("${ZR4TOOL}" pack "${WORK_DIR}/again.zr4" "${source}")
run(${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/plain.zr4" "${WORK_DIR}/again.zr4")

# A name longer than the directory field holds is an error.
file(WRITE "${source}/FIFTEEN_BYTES.X" "too long")
execute_process(COMMAND "${ZR4TOOL}" pack "${WORK_DIR}/bad.zr4" "${source}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "FIFTEEN_BYTES.X")
  message(FATAL_ERROR "a 15-byte name was accepted (${rc}): ${err}")
endif()
