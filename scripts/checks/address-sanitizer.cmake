# Read by address-sanitizer.sh (CMAKE_PROJECT_INCLUDE): the sanitizer build's
# own settings (tests/support/sanitizers/SanitizerBuild.cmake), then the test
# suite's own sources compiled at -O0. Both sanitizers check the same at any
# optimisation level; the tests' code only drives the product's, which stays
# at -O1 so the suite runs fast, and -O0 halves the time of compiling it.
include("${CMAKE_CURRENT_LIST_DIR}/../../tests/support/sanitizers/SanitizerBuild.cmake")

function(brimel_unoptimised_test_sources)
    if(TARGET brimel_tests)
        # Per source, so it comes after the framework's recommended -O3; the
        # precompiled headers would be built at another level, so the tests
        # parse their headers themselves here.
        get_target_property(sources brimel_tests SOURCES)
        set_property(SOURCE ${sources} TARGET_DIRECTORY brimel_tests APPEND PROPERTY COMPILE_OPTIONS "-O0")
        set_property(TARGET brimel_tests PROPERTY DISABLE_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL brimel_unoptimised_test_sources)
endif()
