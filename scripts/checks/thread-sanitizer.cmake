# Read by thread-sanitizer.sh (CMAKE_PROJECT_INCLUDE). Once every target
# exists, the sources of the shared code, the framework's modules and the
# thread test are compiled at -O1 instead of -O3: ThreadSanitizer instruments
# every memory access the compiler keeps, -O1 keeps at least as many as -O3,
# and it compiles in far less time. The instrumentation stays everywhere.
function(brimel_thread_sanitizer_build)
    foreach(target Brimel brimel_thread_check)
        if(TARGET ${target})
            get_target_property(sources ${target} SOURCES)
            set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS "-O1")
        endif()
    endforeach()
    # The build compiles the patched copy of the modules (cmake/BrimelJuce.cmake).
    file(GLOB framework_sources "${CMAKE_BINARY_DIR}/juce-patched/modules/*/juce_*.cpp")
    set_property(SOURCE ${framework_sources} DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY COMPILE_OPTIONS "-O1")
endfunction()

if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL brimel_thread_sanitizer_build)
endif()
