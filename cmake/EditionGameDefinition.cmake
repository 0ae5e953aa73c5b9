# The game definition binary setup.dll of an edition build, for the
# edition's title: the same document as scripts/make-game-definition.sh
# makes from the same fields.
set(SETUP_GAME_ID "" CACHE STRING "Game id of the edition's setup.dll (GUID; default: derived from the title)")
set(SETUP_GAME_VERSION "1.0.0.0" CACHE STRING "Version of the edition's setup.dll (a.b.c.d)")
set(SETUP_GAME_DESCRIPTION "" CACHE STRING "Description in the edition's setup.dll (default: the title)")
set(SETUP_GAME_RELEASE_DATE "" CACHE STRING "Release date in the edition's setup.dll (YYYY-MM-DD, optional)")
set(SETUP_GAME_GENRE "" CACHE STRING "Genre in the edition's setup.dll (optional)")
set(SETUP_GAME_DEVELOPER "" CACHE STRING "Developer in the edition's setup.dll (optional)")
set(SETUP_GAME_DEVELOPER_URL "" CACHE STRING "Developer's web address in the edition's setup.dll (optional)")
add_game_definition(TARGET game_definition TITLE "${SETUP_EXPECTED_GAME_TITLE}" ID "${SETUP_GAME_ID}"
  VERSION "${SETUP_GAME_VERSION}" DESCRIPTION "${SETUP_GAME_DESCRIPTION}" RELEASE_DATE "${SETUP_GAME_RELEASE_DATE}" GENRE "${SETUP_GAME_GENRE}"
  DEVELOPER "${SETUP_GAME_DEVELOPER}" DEVELOPER_URL "${SETUP_GAME_DEVELOPER_URL}")
