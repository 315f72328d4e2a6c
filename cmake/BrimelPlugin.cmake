# The plug-in: one shared-code target (Brimel) that holds every source of the
# product, compiled once; the VST3, LV2 and Standalone wrappers, the tests and
# the benchmarks all link it.

set(BRIMEL_LV2_URI "https://brimel.audio/plugins/rurev-test")

function(brimel_add_plugin)
    set(formats VST3 LV2 Standalone)
    if(APPLE)
        list(APPEND formats AU)
    endif()

    juce_add_plugin(Brimel
        PRODUCT_NAME "Brimel Rurev Test"
        COMPANY_NAME "Brimel"
        COMPANY_WEBSITE "https://brimel.audio"
        BUNDLE_ID "audio.brimel.rurevtest"
        PLUGIN_MANUFACTURER_CODE Brml
        PLUGIN_CODE Brrv
        FORMATS ${formats}
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD FALSE
        VST3_CATEGORIES Fx EQ Dynamics
        AU_MAIN_TYPE kAudioUnitType_Effect
        LV2URI "${BRIMEL_LV2_URI}")

    # Debian's LV2 validator rejects a few statements that JUCE 7.0.5 writes;
    # amend them right after JUCE's own metadata step (post-build steps run in order).
    if(TARGET Brimel_LV2)
        add_custom_command(TARGET Brimel_LV2 POST_BUILD
            COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:Brimel_LV2>"
                    -P "${PROJECT_SOURCE_DIR}/cmake/AmendLv2Metadata.cmake"
            VERBATIM)
    endif()

    file(GLOB_RECURSE brimel_sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/Source/*.cpp"
        "${PROJECT_SOURCE_DIR}/Source/*.h")
    target_sources(Brimel PRIVATE ${brimel_sources})
    # The AVX2 units alone are built for AVX2 (without FMA); the engine picks them
    # at run time only where the processor has it.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        set_source_files_properties("${PROJECT_SOURCE_DIR}/Source/dsp/Avx2Kernels.cpp"
                                    "${PROJECT_SOURCE_DIR}/Source/dsp/DetectionAvx2.cpp"
                                    PROPERTIES COMPILE_OPTIONS "-mavx2")
    endif()
    target_include_directories(Brimel PUBLIC "${PROJECT_SOURCE_DIR}/Source")
    brimel_precompile_framework_headers()

    target_compile_definitions(Brimel
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_USE_FLAC=0
            JUCE_USE_OGGVORBIS=0
            JUCE_VST3_CAN_REPLACE_VST2=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_STRICT_REFCOUNTEDPOINTER=1
            # Debian's JUCE defines the LV2 URI from the product name before the
            # generated definitions are read; a URI with spaces is refused by hosts.
            JucePlugin_LV2URI="${BRIMEL_LV2_URI}")

    target_link_libraries(Brimel
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
            juce::juce_gui_basics
            juce::juce_gui_extra
            juce::juce_graphics
            juce::juce_data_structures
            juce::juce_events
            juce::juce_core
        PUBLIC
            juce::juce_recommended_config_flags)
    brimel_enable_warnings(Brimel)
endfunction()

# The product's editor, state and processor sources parse the framework's
# headers once. The framework's own module units set up their headers
# themselves, the AVX2 units are built with other options, and the DSP keeps
# to its own few headers, so none of those take them.
function(brimel_precompile_framework_headers)
    if(NOT BRIMEL_PRECOMPILED_HEADERS)
        return()
    endif()
    target_precompile_headers(Brimel PRIVATE
        <juce_audio_utils/juce_audio_utils.h>
        <juce_gui_extra/juce_gui_extra.h>)
    file(GLOB framework_units "${JUCE_MODULES_DIR}/*/*.cpp" "${CMAKE_BINARY_DIR}/juce-patched/modules/*/*.cpp")
    file(GLOB dsp_units "${PROJECT_SOURCE_DIR}/Source/dsp/*.cpp")
    set_source_files_properties(${framework_units} ${dsp_units} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Lets an executable (tests, benchmarks, tools) use the shared-code target: it
# sees the same JUCE headers and definitions without compiling JUCE again.
function(brimel_link_shared_code target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Brimel,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Brimel,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Brimel)
endfunction()
