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
# run in a process of their own. THREADED takes a GoogleTest filter for the cases in which threads share something;
# the thread sanitizer, which is slow, is given only those. It cannot see the locks of Qt, so no window is among them.
function(karvo_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;THREADED" "SOURCES;LIBRARIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} karvo_test_support)
    set(cases *)
    if(KARVO_SANITIZERS STREQUAL "thread")
        set(cases ${arg_THREADED})
    endif()
    if(NOT cases)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
        return()
    endif()
    gtest_discover_tests(${name} TEST_FILTER ${cases} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS ${arg_LABEL} TIMEOUT 600)
endfunction()

# karvo_vectorise(ocr FILE...) is for the files of karvo_ocr whose loops run over every pixel or question of every
# sheet, and which the usual options leave scalar.
function(karvo_vectorise name)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY karvo_${name}
        PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Release>:-O3;-fno-trapping-math;-fno-math-errno>")
endfunction()

# Adds every folder below this one that has a CMakeLists.txt.
function(karvo_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
    foreach(list ${lists})
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()
