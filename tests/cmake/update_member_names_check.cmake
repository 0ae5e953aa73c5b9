# cmake -DSOURCE_DIR=... -DFOLDER=... -DSCRATCH=... -P update_member_names_check.cmake
# The build's check of the update folder's names, alone.
include(${SOURCE_DIR}/cmake/SetupEdition.cmake)
check_update_member_names(${FOLDER} ${SCRATCH})
