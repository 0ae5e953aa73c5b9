# A game definition binary setup.dll: a DLL without code of its own that
# carries the game's definition document (res/game-definition/GDF.xml.in)
# as the resource __GDF_XML of type DATA, from which Game Explorer
# registers the game.
#
#   add_game_definition(TARGET <target> TITLE <title>
#                       [ID <GUID>]              # default: derived from the title
#                       [VERSION <a.b.c.d>]      # default 1.0.0.0
#                       [DESCRIPTION <text>]     # default: the title
#                       [RELEASE_DATE <YYYY-MM-DD>] [GENRE <genre>]
#                       [DEVELOPER <name>] [DEVELOPER_URL <url>])
#
# The fields are UTF-8, as the document is; the characters that XML gives a
# meaning are escaped. The binary is <target>'s setup.dll in
# CMAKE_CURRENT_BINARY_DIR.
include_guard(GLOBAL)

set(GAME_DEFINITION_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../res/game-definition)
get_filename_component(GAME_DEFINITION_SOURCE_DIR ${GAME_DEFINITION_SOURCE_DIR} ABSOLUTE)
# The namespace of the game ids derived from a title, so that one title
# always gets one id: Game Explorer tells games apart by it, and a rebuilt
# binary must not become another game.
set(GAME_DEFINITION_ID_NAMESPACE 6C1F4E2A-3B7D-4A58-9E21-5D0B8C47F913)

function(game_definition_xml_text out_var field text)
  # XML 1.0 has no way to write these controls; tab and line breaks
  # would be folded away in an attribute, so none is taken.
  foreach(code RANGE 1 31)
    string(ASCII ${code} control)
    string(FIND "${text}" "${control}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "The game definition's ${field} holds a control character (code ${code})")
    endif()
  endforeach()
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  string(REPLACE "'" "&apos;" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(add_game_definition)
  cmake_parse_arguments(PARSE_ARGV 0 GDF ""
    "TARGET;TITLE;ID;VERSION;DESCRIPTION;RELEASE_DATE;GENRE;DEVELOPER;DEVELOPER_URL" "")
  if(NOT GDF_TARGET OR "${GDF_TITLE}" STREQUAL "")
    message(FATAL_ERROR "add_game_definition needs TARGET and a TITLE")
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/game-definitions/${GDF_TARGET})
  file(MAKE_DIRECTORY ${folder})

  # The document is UTF-8; a title that is not would make it unreadable.
  file(WRITE ${folder}/fields.utf8 "${GDF_TITLE}${GDF_DESCRIPTION}${GDF_GENRE}${GDF_DEVELOPER}${GDF_DEVELOPER_URL}")
  execute_process(COMMAND iconv -f UTF-8 -t UTF-8 ${folder}/fields.utf8
                  OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE not_utf8)
  if(not_utf8)
    message(FATAL_ERROR "The game definition's fields are not UTF-8 text")
  endif()

  # The setup holds the title in code page 932, where some characters are
  # written as another's bytes (〜 U+301C, as a Mac types it, as ～
  # U+FF5E): the document names the game with the characters the setup
  # holds, which are what Game Explorer and the disc checker get back.
  file(WRITE ${folder}/title.utf8 "${GDF_TITLE}")
  execute_process(COMMAND iconv -f UTF-8 -t CP932 ${folder}/title.utf8 OUTPUT_FILE ${folder}/title.cp932
                  RESULT_VARIABLE unwritable ERROR_QUIET)
  if(NOT unwritable)
    execute_process(COMMAND iconv -f CP932 -t UTF-8 ${folder}/title.cp932 OUTPUT_VARIABLE held
                    RESULT_VARIABLE unreadable ERROR_QUIET)
    if(NOT unreadable)
      set(GDF_TITLE "${held}")
    endif()
  endif()

  if("${GDF_ID}" STREQUAL "")
    string(UUID GDF_ID NAMESPACE ${GAME_DEFINITION_ID_NAMESPACE} NAME "${GDF_TITLE}" TYPE SHA1 UPPER)
  endif()
  string(REGEX REPLACE "^{(.*)}$" "\\1" GDF_ID "${GDF_ID}")
  string(TOUPPER "${GDF_ID}" GDF_ID)
  # CMake's expressions have no counted repeats.
  set(pattern "^")
  foreach(digits 8 4 4 4 12)
    string(REPEAT "[0-9A-F]" ${digits} group)
    string(APPEND pattern "${group}-")
  endforeach()
  string(REGEX REPLACE "-$" "$" pattern "${pattern}")
  if(NOT GDF_ID MATCHES "${pattern}")
    message(FATAL_ERROR "The game id \"${GDF_ID}\" is not a GUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX)")
  endif()
  if("${GDF_VERSION}" STREQUAL "")
    set(GDF_VERSION 1.0.0.0)
  endif()
  if(NOT GDF_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "The game version \"${GDF_VERSION}\" is not four numbers a.b.c.d")
  endif()
  if(NOT "${GDF_RELEASE_DATE}" STREQUAL "" AND NOT GDF_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "The release date \"${GDF_RELEASE_DATE}\" is not YYYY-MM-DD")
  endif()
  if("${GDF_DESCRIPTION}" STREQUAL "")
    set(GDF_DESCRIPTION "${GDF_TITLE}")
  endif()

  foreach(field TITLE DESCRIPTION GENRE DEVELOPER DEVELOPER_URL)
    game_definition_xml_text(GDF_${field} ${field} "${GDF_${field}}")
  endforeach()
  set(GDF_RELEASE_DATE_ELEMENT "")
  if(GDF_RELEASE_DATE)
    set(GDF_RELEASE_DATE_ELEMENT "    <ReleaseDate>${GDF_RELEASE_DATE}</ReleaseDate>\n")
  endif()
  set(GDF_GENRE_ELEMENT "")
  if(NOT "${GDF_GENRE}" STREQUAL "")
    set(GDF_GENRE_ELEMENT "    <Genres>\n      <Genre>${GDF_GENRE}</Genre>\n    </Genres>\n")
  endif()
  set(GDF_DEVELOPER_ELEMENT "")
  if(NOT "${GDF_DEVELOPER}" STREQUAL "")
    set(uri "")
    if(NOT "${GDF_DEVELOPER_URL}" STREQUAL "")
      set(uri " URI=\"${GDF_DEVELOPER_URL}\"")
    endif()
    set(GDF_DEVELOPER_ELEMENT "    <Developers>\n      <Developer${uri}>${GDF_DEVELOPER}</Developer>\n    </Developers>\n")
  endif()
  configure_file(${GAME_DEFINITION_SOURCE_DIR}/GDF.xml.in ${folder}/GDF.xml @ONLY)

  add_library(${GDF_TARGET} SHARED
    ${GAME_DEFINITION_SOURCE_DIR}/game_definition.c
    ${GAME_DEFINITION_SOURCE_DIR}/game_definition.rc)
  set_target_properties(${GDF_TARGET} PROPERTIES PREFIX "" OUTPUT_NAME setup)
  # The resource script names "GDF.xml"; this binary's document comes first.
  target_include_directories(${GDF_TARGET} BEFORE PRIVATE ${folder})
  set_property(SOURCE ${GAME_DEFINITION_SOURCE_DIR}/game_definition.rc APPEND PROPERTY
    OBJECT_DEPENDS ${folder}/GDF.xml)
  target_link_libraries(${GDF_TARGET} PRIVATE -static)
  set_property(TARGET ${GDF_TARGET} PROPERTY GAME_DEFINITION_ID "{${GDF_ID}}")
endfunction()
