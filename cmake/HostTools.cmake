# Native tools built for the build machine (the archive writer, fuzzers,
# native tests and benchmarks) live in their own CMake project under tools/.
include(ExternalProject)

set(HOST_TOOLS_BINARY_DIR ${CMAKE_BINARY_DIR}/host)
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
  ExternalProject_Add(host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools
    BINARY_DIR ${HOST_TOOLS_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${HOST_TOOLS_BINARY_DIR}/zr4tool)
  set(HOST_TOOLS_AVAILABLE ON)
else()
  set(HOST_TOOLS_AVAILABLE OFF)
endif()

# The native project's tests run in the same CTest run as the Windows ones.
if(HOST_TOOLS_AVAILABLE)
  file(WRITE ${CMAKE_BINARY_DIR}/host_tests.cmake "subdirs(\"${HOST_TOOLS_BINARY_DIR}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/host_tests.cmake)
endif()
