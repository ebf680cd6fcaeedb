# bx_library(<name> [DEPS <targets>...])
# One library per folder: every .cpp below the calling folder is a source; a folder
# with no sources yet is an interface library so its dependants still configure.
function(bx_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
endfunction()

# bx_test(<name> <folder> [DEPS <targets>...])
# One test executable per test folder; every test is its own ctest entry (and process),
# so statics such as singletons start fresh in each test.
function(bx_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}"
    BX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Suites named *TsanTest must also run under ThreadSanitizer: they get the label tsan,
  # which `make test-tsan` selects (ctest -L tsan).
  # NO_PRETTY_VALUES: a parameterised test is named by its name generator alone; the
  # printed parameter (raw bytes for a record) stays out of the ctest name.
  gtest_discover_tests(${name} TEST_FILTER "-*TsanTest.*" NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  gtest_discover_tests(${name} TEST_FILTER "*TsanTest.*" NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 LABELS tsan)
endfunction()
