# Compiler settings shared by every target of the project.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# The DSP must give the same numbers everywhere: no fast-math, and no fused
# multiply-add contraction that would change results from the written order.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-fno-fast-math -ffp-contract=off)
endif()

# Link-time optimisation of the JUCE code only slows down the build.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)

# Warnings for the project's own sources (JUCE's recommended set).
function(brimel_enable_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    # GCC 12 reports JUCE's own listener iterators as dangling; they are not.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()

# The plain C++ fallback of the DSP's vector code, for checking that it gives
# the same numbers (and for sanitizer builds): no SSE2 or wider paths at all.
option(BRIMEL_NO_SIMD "Build the DSP without any vector instructions of its own" OFF)
if(BRIMEL_NO_SIMD)
    add_compile_definitions(BRIMEL_NO_SIMD=1)
endif()

# Precompiled framework headers cut the build's time by about half where most
# of it is parsing them; ccache users need CCACHE_SLOPPINESS=pch_defines,time_macros
# for hits, or can switch this off.
option(BRIMEL_PRECOMPILED_HEADERS "Parse the framework's headers once per target" ON)
