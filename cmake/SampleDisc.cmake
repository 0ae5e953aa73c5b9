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
  DEPENDS ${SAMPLE_DISC_FILES}
  COMMENT "Making the sample disc")
add_custom_target(sample_disc ALL DEPENDS ${SAMPLE_DISC_DIR}/SETUP.INI)
