# Build helpers shared by every folder: one static library per folder, one
# test executable per test folder.

add_library(lumora_warnings INTERFACE)
target_compile_options(lumora_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(LUMORA_WERROR)
  target_compile_options(lumora_warnings INTERFACE -Werror)
  # GCC 12's optimiser reports these inside the standard library's own string
  # code at -O3 (false positives); they stay warnings there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(lumora_warnings INTERFACE -Wno-error=restrict -Wno-error=stringop-overflow
                           -Wno-error=array-bounds -Wno-error=stringop-overread
                           -Wno-error=maybe-uninitialized)
  endif()
endif()

if(LUMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# lumora_library(<target> [DEPS <targets>...])
# Every .cpp and .h of the calling folder (not its subfolders) makes the
# library; a folder without sources yet gives an interface library, so that
# the dependency graph stands from the first commit on.
function(lumora_library target)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${L_DEPS} PRIVATE lumora_warnings)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${L_DEPS})
  endif()
endfunction()

# lumora_test(<target> [DEPS <targets>...])
# Every .cpp of the calling folder makes one GoogleTest executable; each test
# case becomes its own CTest entry. Link lumora_test_support for a main that
# starts a private X server and a QApplication.
function(lumora_test target)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock lumora_warnings)
  target_compile_definitions(${target} PRIVATE
    LUMORA_FIXTURES_DIR="${LUMORA_FIXTURES_DIR}"
    LUMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
endfunction()

include(GoogleTest)
set(LUMORA_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures")
