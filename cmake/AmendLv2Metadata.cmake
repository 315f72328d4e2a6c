# Run after JUCE's own LV2 step (cmake -DBUNDLE=<bundle dir> -P this file).
# Amends what JUCE 7.0.5 writes for this product, in place (fixes that hold
# for any JUCE plug-in are patches to JUCE, in patches/juce). Running it twice
# changes nothing more.
#  - the plug-in is an equaliser (hosts list it under that category), and it
#    uses doap properties, so it is typed doap:Project too;
#  - the Program property stored in the default preset is never defined;
#  - the UI lists ui:noUserResize as extension data and opts:interface as a
#    feature (it is extension data, and listed as such already).

if(NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "No LV2 bundle at '${BUNDLE}'")
endif()

function(amend_file path)
    file(READ "${path}" original)
    set(text "${original}")
    foreach(step IN LISTS ARGN)
        cmake_language(CALL ${step} text)
    endforeach()
    if(NOT text STREQUAL original)
        file(WRITE "${path}" "${text}")
    endif()
endfunction()

# lilv takes the first class it knows: with doap:Project alone, hosts show
# that schema's label as the category.
macro(type_plugin_as_equaliser var)
    string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:EQPlugin , doap:Project ;" ${var} "${${var}}")
endmacro()

macro(define_program_property var)
    string(REGEX MATCH "<([^>]+:Program)>" program_reference "${${var}}")
    set(program_uri "${CMAKE_MATCH_1}")
    if(program_uri AND NOT ${var} MATCHES "22-rdf-syntax-ns#Property")
        string(APPEND ${var}
            "\n<${program_uri}>\n"
            "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
            "\t<http://www.w3.org/2000/01/rdf-schema#label> \"Program\" .\n")
    endif()
endmacro()

macro(fix_ui_lists var)
    string(FIND "${${var}}" "lv2:requiredFeature" required_at)
    if(required_at GREATER 0)
        string(SUBSTRING "${${var}}" 0 ${required_at} extension_part)
        string(SUBSTRING "${${var}}" ${required_at} -1 feature_part)
        string(REPLACE "\t\tui:noUserResize ,\n" "" extension_part "${extension_part}")
        string(FIND "${feature_part}" "lv2:optionalFeature" optional_at)
        if(optional_at GREATER 0)
            string(SUBSTRING "${feature_part}" 0 ${optional_at} required_part)
            string(SUBSTRING "${feature_part}" ${optional_at} -1 optional_part)
            string(REPLACE "\t\topts:interface ,\n" "" optional_part "${optional_part}")
            set(feature_part "${required_part}${optional_part}")
        endif()
        set(${var} "${extension_part}${feature_part}")
    endif()
endmacro()

amend_file("${BUNDLE}/dsp.ttl" type_plugin_as_equaliser)
amend_file("${BUNDLE}/manifest.ttl" define_program_property)
if(EXISTS "${BUNDLE}/ui.ttl")
    amend_file("${BUNDLE}/ui.ttl" fix_ui_lists)
endif()
