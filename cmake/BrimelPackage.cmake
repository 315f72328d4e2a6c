# The Debian package (cmake --build build --target package): the plug-in
# bundles, the Standalone app and brimel-render, with a desktop entry, an icon,
# man pages and the user guide. Depends: is worked out from the binaries by
# dpkg-shlibdeps.

set(BRIMEL_PACKAGE_NAME brimel)
set(brimel_packaging "${PROJECT_SOURCE_DIR}/packaging")
set(brimel_generated "${CMAKE_BINARY_DIR}/packaging")
set(brimel_doc_dir "share/doc/${BRIMEL_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${brimel_generated}")

# Man pages and the changelog, compressed as Debian keeps them (gzip -9n:
# no name or time stamp inside, so the package is reproducible).
find_program(BRIMEL_HELP2MAN help2man)
find_program(BRIMEL_GZIP gzip REQUIRED)

function(brimel_gzip source target)
    add_custom_command(OUTPUT "${target}"
        COMMAND "${BRIMEL_GZIP}" -9nc "${source}" > "${target}"
        DEPENDS "${source}"
        VERBATIM)
endfunction()

set(brimel_render_man "${brimel_generated}/brimel-render.1")
if(BRIMEL_HELP2MAN)
    # Written from the renderer's own --help, so the page never drifts from it.
    add_custom_command(OUTPUT "${brimel_render_man}"
        COMMAND "${BRIMEL_HELP2MAN}" --no-info --no-discard-stderr
                --name "render audio files through the Brimel Rurev Test plug-in"
                --section 1 --source "Brimel" --include "${brimel_packaging}/brimel-render.h2m"
                --output "${brimel_render_man}.raw" "$<TARGET_FILE:brimel-render>"
        # The help's "Messages:" and "Exit status:" paragraphs become sections of their own.
        COMMAND sed -e "s/^\\.SS \"Messages:\"/.SH MESSAGES/" -e "s/^\\.SS \"Exit status:\"/.SH \"EXIT STATUS\"/"
                "${brimel_render_man}.raw" > "${brimel_render_man}"
        DEPENDS brimel-render "${brimel_packaging}/brimel-render.h2m"
        VERBATIM)
else()
    message(WARNING "help2man not found: the package will have no brimel-render man page (scripts/setup-deps.sh installs it)")
    file(WRITE "${brimel_render_man}" ".TH BRIMEL-RENDER 1\n.SH NAME\nbrimel-render \\- see brimel-render --help\n")
endif()
brimel_gzip("${brimel_render_man}" "${brimel_generated}/brimel-render.1.gz")
brimel_gzip("${brimel_packaging}/brimel.1" "${brimel_generated}/brimel.1.gz")
brimel_gzip("${brimel_packaging}/changelog" "${brimel_generated}/changelog.gz")
add_custom_target(brimel_package_files ALL DEPENDS
    "${brimel_generated}/brimel-render.1.gz" "${brimel_generated}/brimel.1.gz" "${brimel_generated}/changelog.gz")

# What the package installs, below /usr.
set(brimel_artefacts "${CMAKE_BINARY_DIR}/Brimel_artefacts/$<CONFIG>")
set(brimel_data_permissions FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(DIRECTORY "${brimel_artefacts}/VST3/Brimel Rurev Test.vst3" DESTINATION lib/vst3 ${brimel_data_permissions})
install(DIRECTORY "${brimel_artefacts}/LV2/Brimel Rurev Test.lv2" DESTINATION lib/lv2 ${brimel_data_permissions})
install(PROGRAMS "${brimel_artefacts}/Standalone/Brimel Rurev Test" DESTINATION bin RENAME brimel)
install(TARGETS brimel-render RUNTIME DESTINATION bin)
install(FILES "${brimel_packaging}/brimel.desktop" DESTINATION share/applications)
install(FILES "${brimel_packaging}/brimel.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${brimel_generated}/brimel-render.1.gz" "${brimel_generated}/brimel.1.gz" DESTINATION share/man/man1)
install(FILES "${PROJECT_SOURCE_DIR}/docs/user-guide.md" "${brimel_packaging}/copyright" "${brimel_generated}/changelog.gz"
    DESTINATION "${brimel_doc_dir}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/images" DESTINATION "${brimel_doc_dir}" ${brimel_data_permissions})

# The bundles and the app are copied as files, so CPack's stripping (which
# covers install(TARGETS) only) is done here for them, as Debian strips.
install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(GLOB_RECURSE modules \"\${root}/lib/vst3/*.so\" \"\${root}/lib/lv2/*.so\")
    foreach(binary \${modules} \"\${root}/bin/brimel\" \"\${root}/bin/brimel-render\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note \"\${binary}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BRIMEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brimel")
set(CPACK_PACKAGE_CONTACT "Brimel <packages@brimel.audio>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # brimel_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brimel.audio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens these at run time (dlopen), so dpkg-shlibdeps cannot see them:
# X11 for every window, fontconfig's fonts.conf to find a font for the text,
# the other X11 extensions and JACK where present.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig-config, libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resonance tamer: broadband dynamic EQ plug-in (VST3, LV2, standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brimel Rurev Test listens to the signal in narrow bands and, wherever a band
rises above the threshold, cuts exactly that band by as much as it sticks
out. Harsh vocals, sibilance, ringing snares and boomy notes are smoothed
without dulling the rest, with no added latency.

This package holds the VST3 and LV2 plug-ins, a standalone application, and
brimel-render, which renders audio files through the plug-in from the
command line and can draw a report of what was cut.")
include(CPack)
