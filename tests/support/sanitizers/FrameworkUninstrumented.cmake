# Read by scripts/checks/address-sanitizer.sh (CMAKE_PROJECT_INCLUDE). Once
# every target exists, the framework's own module sources are compiled without
# sanitizer instrumentation and at -O1: they are most of the build's time and
# not ours to fix. The product's, the renderer's and the tests' own code stays
# instrumented and optimised as usual.
function(brimel_framework_uninstrumented)
    file(GLOB framework_sources "${JUCE_MODULES_DIR}/*/juce_*.cpp")
    set_source_files_properties(${framework_sources} DIRECTORY "${CMAKE_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all;-O1")
endfunction()

if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL brimel_framework_uninstrumented)
endif()
