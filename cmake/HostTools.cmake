# What is built for the build machine is one native CMake project, whose
# root is cmake/host/CMakeLists.txt: the tools (tools/), the native archive
# tests (tests/archive/), the fuzz harnesses (fuzz/) and the decoder
# benchmark (bench/), each with a CMakeLists.txt of its own. An edition
# build needs only the archive writer: it takes the main build's
# (cmake/SharedMainBuild.cmake) or builds that alone.
include(ExternalProject)

set(HOST_TOOLS_BINARY_DIR ${CMAKE_BINARY_DIR}/host)
set(HOST_TOOLS_AVAILABLE OFF)
if(SETUP_EDITION_ONLY AND SHARED_MAIN_BUILD)
  add_custom_command(
    OUTPUT ${HOST_TOOLS_BINARY_DIR}/zr4tool
    COMMAND ${CMAKE_COMMAND} -E copy ${MAIN_BUILD_HOST_TOOLS}/zr4tool ${HOST_TOOLS_BINARY_DIR}/zr4tool
    DEPENDS main_build_parts ${MAIN_BUILD_HOST_TOOLS}/zr4tool
    COMMENT "Taking zr4tool from the main build")
  add_custom_target(host_tools ALL DEPENDS ${HOST_TOOLS_BINARY_DIR}/zr4tool)
elseif(EXISTS ${CMAKE_SOURCE_DIR}/cmake/host/CMakeLists.txt)
  set(host_tools_options "")
  set(host_tools_build "")
  if(SETUP_EDITION_ONLY)
    set(host_tools_options -DSETUP_TOOLS_TESTS=OFF -DSETUP_TOOLS_SANITIZED_TESTS=OFF
                           -DSETUP_TOOLS_FUZZERS=OFF -DSETUP_TOOLS_BENCHMARKS=OFF)
    set(host_tools_build BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zr4tool)
  endif()
  ExternalProject_Add(host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host
    BINARY_DIR ${HOST_TOOLS_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
               ${host_tools_options}
    ${host_tools_build}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${HOST_TOOLS_BINARY_DIR}/zr4tool)
  set(HOST_TOOLS_AVAILABLE ON)
endif()

# The native project's tests run in the same CTest run as the Windows ones.
if(HOST_TOOLS_AVAILABLE AND NOT SETUP_EDITION_ONLY)
  file(WRITE ${CMAKE_BINARY_DIR}/host_tests.cmake "subdirs(\"${HOST_TOOLS_BINARY_DIR}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/host_tests.cmake)
endif()
