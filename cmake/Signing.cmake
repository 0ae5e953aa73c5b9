# Authenticode signing of what goes to the players, with the publisher's
# code-signing certificate: Windows shows the publisher in the elevation
# prompt that the setup's manifest asks for.
#
#   -DSETUP_SIGN_CERT=cert.pem -DSETUP_SIGN_KEY=key.pem
#
# The key's password, if it has one, is read from the environment variable
# SETUP_SIGN_PASSWORD when the build signs; it is never kept in the cache
# nor put on a command line.
include_guard(GLOBAL)

set(SETUP_SIGN_CERT "" CACHE FILEPATH "PEM code-signing certificate (chain) to sign SETUP.EXE and setup.dll with")
set(SETUP_SIGN_KEY "" CACHE FILEPATH "PEM private key of SETUP_SIGN_CERT (password from SETUP_SIGN_PASSWORD at build time)")
set(SIGNING_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/sign-file.sh)

if(SETUP_SIGN_CERT OR SETUP_SIGN_KEY)
  if(NOT SETUP_SIGN_CERT OR NOT SETUP_SIGN_KEY)
    message(FATAL_ERROR "Signing needs both SETUP_SIGN_CERT and SETUP_SIGN_KEY")
  endif()
  foreach(file ${SETUP_SIGN_CERT} ${SETUP_SIGN_KEY})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "Signing: ${file} does not exist")
    endif()
  endforeach()
  find_program(OSSLSIGNCODE osslsigncode)
  if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (Debian package osslsigncode; scripts/prepare.sh installs it)")
  endif()
endif()

# The files that the build signs with the cache's certificate (SETUP.EXE
# and setup.dll), one a line, written once every target is known: a failed
# signing removes them all, so that none that an earlier unsigned build
# left passes for a signed one.
set(SIGNED_FILES_LIST ${CMAKE_BINARY_DIR}/signed-files.txt)
function(write_signed_files_list)
  get_property(targets GLOBAL PROPERTY SETUP_SIGNED_TARGETS)
  set(content "")
  foreach(target ${targets})
    string(APPEND content "$<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${SIGNED_FILES_LIST} CONTENT "${content}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL write_signed_files_list)

# Signs target's file after each link. Other files for the certificate or
# the key, or new ones written over them, relink the target, so that no
# file keeps a signature of another certificate. A failed signing fails
# the link step and removes the file (with the cache's certificate, every
# file the build signs with it), so that a later build does not take an
# unsigned file for a finished one.
#
#   sign_after_build(<target> <description shown by Windows>
#                    [CERT <cert.pem> KEY <key.pem>])   # default: the cache's
function(sign_after_build target description)
  cmake_parse_arguments(PARSE_ARGV 2 SIGN "" "CERT;KEY" "")
  set(together "")
  if(NOT SIGN_CERT)
    set(SIGN_CERT ${SETUP_SIGN_CERT})
    set(SIGN_KEY ${SETUP_SIGN_KEY})
    set(together ${SIGNED_FILES_LIST})
  endif()
  if(NOT SIGN_CERT)
    return()
  endif()
  if(together)
    set_property(GLOBAL APPEND PROPERTY SETUP_SIGNED_TARGETS ${target})
  endif()
  # A changed signing command relinks by itself; changed files must too.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SIGN_CERT} ${SIGN_KEY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${SIGNING_SCRIPT} ${SIGN_CERT} ${SIGN_KEY} "${description}" $<TARGET_FILE:${target}> ${together}
    COMMENT "Signing ${target} with ${SIGN_CERT}"
    VERBATIM)
endfunction()
