# Helpers shared by every module. A module is one folder; its sources are globbed so that adding a
# file needs no edit here.

set(DEEPHAUL_WARNINGS -Wall -Wextra -Wpedantic)
if(DEEPHAUL_WERROR)
  list(APPEND DEEPHAUL_WARNINGS -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports std::string copies inlined at -O3 as overlapping memcpy (GCC bug 105329).
  list(APPEND DEEPHAUL_WARNINGS -Wno-restrict)
endif()

function(dh_warnings target)
  get_target_property(kind ${target} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE ${DEEPHAUL_WARNINGS})
  endif()
endfunction()

# dh_module(<name> [DEPS targets...]) builds the library dh_<name> from every .cpp below the
# calling folder. Headers are included as "engine/core/log.hpp", "ecs/world.hpp", ...
function(dh_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(dh_${name} STATIC ${sources})
    target_include_directories(dh_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(dh_${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    dh_warnings(dh_${name})
  else()
    add_library(dh_${name} INTERFACE)
    target_include_directories(dh_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(dh_${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# dh_tests(<name> DEPS targets... [LABELS labels...]) builds test_<name> from every .cpp below the
# calling folder and registers each GoogleTest case with CTest.
function(dh_tests name)
  cmake_parse_arguments(T "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    DEEPHAUL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DEEPHAUL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  dh_warnings(test_${name})
  include(GoogleTest)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS "${name};${T_LABELS}")
endfunction()
