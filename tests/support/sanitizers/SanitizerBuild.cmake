# Read by scripts/checks/address-sanitizer.sh (CMAKE_PROJECT_INCLUDE) to keep
# that build short. Once every target exists:
#  - the framework's own module sources are compiled without sanitizer
#    instrumentation: they are most of the build's time and not ours to fix;
#  - everything is compiled at -O1 instead of the usual -O3 (the sanitizers'
#    reports stay exact, the build takes far less time).
# The product's, the renderer's and the tests' own code stays instrumented.
function(brimel_sanitizer_build)
    foreach(target Brimel brimel_tests brimel_render_core brimel-render)
        if(TARGET ${target})
            get_target_property(sources ${target} SOURCES)
            set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS "-O1")
        endif()
    endforeach()

    # The build compiles the patched copy of the modules (cmake/BrimelJuce.cmake).
    file(GLOB framework_sources
        "${JUCE_MODULES_DIR}/*/juce_*.cpp"
        "${CMAKE_BINARY_DIR}/juce-patched/modules/*/juce_*.cpp")
    set_property(SOURCE ${framework_sources} DIRECTORY "${CMAKE_SOURCE_DIR}"
        APPEND PROPERTY COMPILE_OPTIONS "-fno-sanitize=all;-O1")
endfunction()

if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL brimel_sanitizer_build)
endif()
