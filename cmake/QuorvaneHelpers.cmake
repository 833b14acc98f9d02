# qv_library(NAME [DEPS ...]): one static library from the .cpp files of the calling folder.
# Sources are picked up by pattern so that parallel work on a folder never edits this list.
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# qv_test_suite(NAME FOLDER LABEL [DEPS ...]): one GoogleTest executable from tests/FOLDER.
function(qv_test_suite name folder label)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QV_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    QV_OUTPUT_DIR="${QV_OUTPUT_DIR}")
  # Parameterised cases are named by their own short labels; without NO_PRETTY_VALUES CMake would
  # append each case's printed value (whole scripts) to its name. A test that hangs fails at the
  # time limit instead of holding up the run for ever.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    PROPERTIES LABELS ${label} TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
  if(label STREQUAL "nongui")
    add_dependencies(nongui_tests ${name})
  endif()
endfunction()
