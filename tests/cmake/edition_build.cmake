# An edition build as docs/edition-guide.md gives it, then signed: it makes only the
# edition's parts at the main build's paths and shares the rest with the
# main build; signing switched on signs again; the signatures verify with
# the certificate; the key's password is neither kept nor shown; a failed
# signing leaves no unsigned SETUP.EXE behind; the signed SETUP.EXE still
# carries its archive.
# cmake -DSOURCE_DIR=... -DMAIN_BUILD=... -DUPDATE_FOLDER=... -DWORK_DIR=... -P edition_build.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

# The file header's Characteristics of a program file hold
# IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP (0x0400), as a setup of a set of
# discs needs: Windows then runs it from the swap file, not from whichever
# disc is in the drive. Wine shows no difference; the flag is what counts.
function(expect_runs_from_swap file)
  file(READ ${file} new_header_offset OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" new_header_offset "${new_header_offset}")
  math(EXPR at "0x${new_header_offset} + 22")
  file(READ ${file} characteristics OFFSET ${at} LIMIT 2 HEX)
  string(REGEX REPLACE "(..)(..)" "\\2\\1" characteristics "${characteristics}")
  math(EXPR swap "0x${characteristics} & 0x400")
  if(NOT swap)
    message(FATAL_ERROR "${file} is not marked to run from the swap file (characteristics 0x${characteristics})")
  endif()
endfunction()

set(title "表ソ <署名版> & 'Q'")
set(password "pass-Zq81-never-shown")
set(edition ${WORK_DIR}/edition)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run(openssl req -x509 -newkey rsa:2048 -keyout ${WORK_DIR}/key.pem -passout pass:${password}
    -out ${WORK_DIR}/cert.pem -days 2 -subj "/CN=Edition Test Publisher" -addext extendedKeyUsage=codeSigning)
# First unsigned.
set(description "夏の説明 & <more>")
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${edition} -DSETUP_EDITION_ONLY=ON -DSETUP_MAIN_BUILD=${MAIN_BUILD}
    -DSETUP_EXPECTED_GAME_TITLE=${title} -DSETUP_UPDATE_FOLDER=${UPDATE_FOLDER} -DSETUP_GAME_DESCRIPTION=${description})
run(${CMAKE_COMMAND} --build ${edition} --target setup game_definition)
set(first_log "${last_messages}")
expect_runs_from_swap(${edition}/src/SETUP.EXE)
# The edition's setup.dll carries the description it was given.
file(STRINGS ${edition}/setup.dll described ENCODING UTF-8 REGEX "<Description>")
# A list keeps the entities' semicolons escaped.
string(REPLACE "\\;" ";" described "${described}")
if(NOT described MATCHES "<Description>夏の説明 &amp; &lt;more&gt;</Description>")
  message(FATAL_ERROR "the edition's setup.dll does not carry its description: ${described}")
endif()
execute_process(COMMAND osslsigncode verify -in ${edition}/src/SETUP.EXE RESULT_VARIABLE unsigned OUTPUT_QUIET ERROR_QUIET)
if(unsigned EQUAL 0)
  message(FATAL_ERROR "SETUP.EXE verifies without having been signed")
endif()

# Signing switched on relinks SETUP.EXE; a wrong password then fails the
# build and leaves neither SETUP.EXE nor setup.dll, which the unsigned
# build above left, to pass for a signed one. Without a password the build
# fails at once, naming where the password comes from, and asks nothing
# (no terminal to answer on: a prompt would wait out the bound).
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${edition}
    -DSETUP_SIGN_CERT=${WORK_DIR}/cert.pem -DSETUP_SIGN_KEY=${WORK_DIR}/key.pem)
foreach(attempt "wrong|could not be signed" "|needs its password in the environment variable SETUP_SIGN_PASSWORD")
  string(REPLACE "|" ";" attempt "${attempt}")
  list(GET attempt 0 given)
  list(GET attempt 1 expected)
  if(given STREQUAL "")
    unset(ENV{SETUP_SIGN_PASSWORD})
  else()
    set(ENV{SETUP_SIGN_PASSWORD} "${given}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${edition} INPUT_FILE /dev/null TIMEOUT 120
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(APPEND first_log "${out}${err}")
  if(rc EQUAL 0 OR EXISTS ${edition}/src/SETUP.EXE OR EXISTS ${edition}/setup.dll OR NOT "${out}${err}" MATCHES "${expected}")
    message(FATAL_ERROR "signing with the password \"${given}\" was not refused with \"${expected}\", or left "
                        "SETUP.EXE or setup.dll (${rc}):\n${out}${err}")
  endif()
endforeach()

set(ENV{SETUP_SIGN_PASSWORD} "${password}")
run(${CMAKE_COMMAND} --build ${edition} --verbose)
set(log "${last_messages}")
file(READ ${edition}/CMakeCache.txt cache)
foreach(where log cache)
  string(FIND "${${where}}" "${password}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the key's password shows in the build's ${where}")
  endif()
endforeach()

foreach(part src/SETUP.EXE src/CHECKDISC.EXE setup.dll host/zr4tool tests/sample_watch.exe
             tests/page_pacer.dll wine/template/system.reg wine/template/desktop-holder.exe)
  if(NOT EXISTS ${edition}/${part})
    message(FATAL_ERROR "the edition build made no ${part}")
  endif()
endforeach()
foreach(test_part googletest tests/unit_tests.exe tests/e2e_tests.exe host/archive_tests host/fuzz_decoder
                  host/decoder_bench sample-disc)
  if(EXISTS ${edition}/${test_part})
    message(FATAL_ERROR "the edition build made ${test_part}, which no edition needs")
  endif()
endforeach()
# Shared: the template prefix is the main build's files, zr4tool and the
# watcher are the main build's, the setup's library was not compiled again.
foreach(file wine/template/system.reg host/zr4tool tests/sample_watch.exe tests/page_pacer.dll)
  execute_process(COMMAND stat -c %i ${edition}/${file} OUTPUT_VARIABLE edition_inode)
  execute_process(COMMAND stat -c %i ${MAIN_BUILD}/${file} OUTPUT_VARIABLE main_inode)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${edition}/${file} ${MAIN_BUILD}/${file} RESULT_VARIABLE differs)
  if(differs OR (file MATCHES "template" AND NOT edition_inode STREQUAL main_inode))
    message(FATAL_ERROR "the edition's ${file} is not the main build's")
  endif()
endforeach()
string(FIND "${first_log}${log}" "Building CXX object src/CMakeFiles/setup_core" own_core)
if(NOT own_core EQUAL -1)
  message(FATAL_ERROR "the edition build compiled the setup's library itself")
endif()

# A new certificate in the place of the old signs again.
file(RENAME ${WORK_DIR}/cert.pem ${WORK_DIR}/first-cert.pem)
run(openssl req -new -x509 -key ${WORK_DIR}/key.pem -passin pass:${password} -out ${WORK_DIR}/cert.pem
    -days 2 -subj "/CN=Edition Test Publisher, Renewed" -addext extendedKeyUsage=codeSigning)
run(${CMAKE_COMMAND} --build ${edition})
run(osslsigncode verify -CAfile ${WORK_DIR}/cert.pem -in ${edition}/src/SETUP.EXE)
if(NOT last_messages MATCHES "Renewed")
  message(FATAL_ERROR "SETUP.EXE was not signed again with the new certificate:\n${last_messages}")
endif()

foreach(signed src/SETUP.EXE setup.dll)
  run(osslsigncode verify -CAfile ${WORK_DIR}/cert.pem -in ${edition}/${signed})
  if(NOT last_messages MATCHES "Signature verification: ok")
    message(FATAL_ERROR "${signed}: ${last_messages}")
  endif()
endforeach()

# Marked before the signing, whose signature covers the header.
expect_runs_from_swap(${edition}/src/SETUP.EXE)
run(${edition}/host/zr4tool list ${edition}/src/SETUP.EXE)
file(GLOB members RELATIVE ${UPDATE_FOLDER} LIST_DIRECTORIES false ${UPDATE_FOLDER}/*)
foreach(member ${members})
  if(NOT last_messages MATCHES "\n${member} ")
    message(FATAL_ERROR "the signed SETUP.EXE's archive lacks ${member}:\n${last_messages}")
  endif()
endforeach()
