# Every C++ file of the tree is formatted as .clang-format says: the
# product, the tools, the fuzzers, the benchmarks and the tests. Fails
# naming each file that clang-format would change, with the command that
# formats it.
# cmake -DSOURCE_DIR=... -DCLANG_FORMAT=... -P style_follows_clang_format.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT EXISTS ${SOURCE_DIR}/.clang-format)
  message(FATAL_ERROR "${SOURCE_DIR}/.clang-format is missing: it holds the style")
endif()
set(files "")
foreach(folder src tools fuzz bench tests)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "no C++ files below ${SOURCE_DIR}")
endif()

set(unformatted "")
foreach(file IN LISTS files)
  execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${file}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    list(APPEND unformatted ${file})
  endif()
endforeach()
list(LENGTH files checked)
if(unformatted)
  list(JOIN unformatted "\n  " listing)
  list(JOIN unformatted " " arguments)
  message(FATAL_ERROR "not formatted as .clang-format says:\n  ${listing}\n"
                      "format them with: clang-format -i ${arguments}")
endif()
message(STATUS "${checked} file(s) follow .clang-format")
