# The sample edition's game disc, made from res/sample-disc: its files are
# copied, its text files are turned into code page 932, and the banners and
# the larger data files are generated.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(SAMPLE_DISC_SOURCE ${CMAKE_SOURCE_DIR}/res/sample-disc)
set(SAMPLE_DISC_DIR ${CMAKE_BINARY_DIR}/sample-disc)
file(GLOB_RECURSE SAMPLE_DISC_FILES CONFIGURE_DEPENDS ${SAMPLE_DISC_SOURCE}/*)

add_custom_command(
  OUTPUT ${SAMPLE_DISC_DIR}/SETUP.INI
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SAMPLE_DISC_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SAMPLE_DISC_SOURCE} ${SAMPLE_DISC_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SAMPLE_DISC_DIR}/make_sample_disc.py
  COMMAND ${Python3_EXECUTABLE} ${SAMPLE_DISC_SOURCE}/make_sample_disc.py ${SAMPLE_DISC_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:game_definition> ${SAMPLE_DISC_DIR}/GAME/setup.dll
  DEPENDS ${SAMPLE_DISC_FILES} game_definition
  COMMENT "Making the sample disc")
# The disc carries the build's own SETUP.EXE in its root, as a pressed disc
# does; a rebuilt setup is copied again (also after the disc was remade).
add_custom_command(
  OUTPUT ${SAMPLE_DISC_DIR}/SETUP.EXE
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:setup> ${SAMPLE_DISC_DIR}/SETUP.EXE
  DEPENDS setup $<TARGET_FILE:setup> ${SAMPLE_DISC_DIR}/SETUP.INI
  COMMENT "Putting SETUP.EXE onto the sample disc")
add_custom_target(sample_disc ALL DEPENDS ${SAMPLE_DISC_DIR}/SETUP.INI ${SAMPLE_DISC_DIR}/SETUP.EXE)

# The game definition binary setup.dll that the game's files carry: Game
# Explorer registers the game from the document in its resources. The
# sample disc holds it in GAME, the folder that becomes installDir; the
# end-to-end tests put it on their discs too.
include(${CMAKE_CURRENT_LIST_DIR}/GameDefinition.cmake)
add_game_definition(TARGET game_definition TITLE "夏色ソナタ" ID 6C1F4E2A-3B7D-4A58-9E21-5D0B8C47F913
  RELEASE_DATE 2009-07-24 GENRE "アドベンチャー" DEVELOPER Marlow DEVELOPER_URL http://www.example.com/sonata/)
