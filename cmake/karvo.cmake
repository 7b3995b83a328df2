# The few shapes that the project's targets have.

include(GoogleTest)

# karvo_add_library(paper SOURCES ... LIBRARIES ...) makes the static library karvo_paper.
function(karvo_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_library(karvo_${name} STATIC ${arg_SOURCES})
    target_include_directories(karvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(karvo_${name} PUBLIC ${arg_LIBRARIES})
endfunction()

# karvo_add_test(ocr_grids_test LABEL ocr SOURCES ... LIBRARIES ...) makes one test program, whose cases each
# run in a process of their own.
function(karvo_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL" "SOURCES;LIBRARIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} karvo_test_support)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS ${arg_LABEL} TIMEOUT 600)
endfunction()

# Adds every folder below this one that has a CMakeLists.txt.
function(karvo_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
    foreach(list ${lists})
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()
