# cmake -DUNIT=<text> -DCOUNT=<n> -DSCRATCH=<folder> -P edition_title_fits.cmake
# Checks an edition title of COUNT times UNIT as the build does.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/SetupEdition.cmake)
string(REPEAT "${UNIT}" ${COUNT} title)
check_edition_title_fits("${title}" ${SCRATCH})
message(STATUS "title fits")
