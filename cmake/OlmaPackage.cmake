# Installing as a Linux audio package, and the Debian package made from the same rules:
#   cmake --install build --prefix /usr        (or DESTDIR=... for a staging root)
#   cmake --build build --target package       -> build/ziv-olma_<version>_amd64.deb
# bin/ziv-olma (the standalone), bin/ziv-olma-render, lib/vst3/ZIV-OLMA.vst3, lib/lv2/ZIV-OLMA.lv2,
# lib/clap/ZIV-OLMA.clap (when built with the CLAP SDK),
# the desktop entry, hicolor icons drawn from the logo's mark, manual pages and the copyright.
include(GNUInstallDirs)

set(OLMA_LINUX_DIR "${PROJECT_SOURCE_DIR}/resources/linux")
set(OLMA_PACKAGE_STAGE "${CMAKE_BINARY_DIR}/package-files")

# Icons, manual pages and the changelog, made at build time.
set(OLMA_ICON_SIZES 16 24 32 48 64 128 256 512)
set(icon_outputs)
foreach(size ${OLMA_ICON_SIZES})
    set(icon "${OLMA_PACKAGE_STAGE}/icons/${size}/ziv-olma.png")
    add_custom_command(OUTPUT "${icon}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${OLMA_PACKAGE_STAGE}/icons/${size}"
        COMMAND ziv-olma-draw-logo --icon ${size} "${icon}"
        DEPENDS ziv-olma-draw-logo VERBATIM)
    list(APPEND icon_outputs "${icon}")
endforeach()
set(page_outputs)
foreach(page ziv-olma ziv-olma-render)
    configure_file("${OLMA_LINUX_DIR}/${page}.1" "${OLMA_PACKAGE_STAGE}/${page}.1" @ONLY)
    add_custom_command(OUTPUT "${OLMA_PACKAGE_STAGE}/${page}.1.gz"
        COMMAND gzip -9nf "${page}.1" -c > "${page}.1.gz"
        WORKING_DIRECTORY "${OLMA_PACKAGE_STAGE}" DEPENDS "${OLMA_PACKAGE_STAGE}/${page}.1" VERBATIM)
    list(APPEND page_outputs "${OLMA_PACKAGE_STAGE}/${page}.1.gz")
endforeach()
set(OLMA_VERSION ${PROJECT_VERSION})
configure_file("${OLMA_LINUX_DIR}/changelog.in" "${OLMA_PACKAGE_STAGE}/changelog" @ONLY)
add_custom_command(OUTPUT "${OLMA_PACKAGE_STAGE}/changelog.gz"
    COMMAND gzip -9nf changelog -c > changelog.gz
    WORKING_DIRECTORY "${OLMA_PACKAGE_STAGE}" DEPENDS "${OLMA_PACKAGE_STAGE}/changelog" VERBATIM)
add_custom_target(olma_package_files ALL DEPENDS ${icon_outputs} ${page_outputs} "${OLMA_PACKAGE_STAGE}/changelog.gz")

# The programs and the plug-in bundles, stripped as a package's are.
get_target_property(olma_standalone ZivOlma_Standalone JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(olma_vst3 ZivOlma_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(olma_lv2 ZivOlma_LV2 LIBRARY_OUTPUT_DIRECTORY)
install(PROGRAMS "${olma_standalone}" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ziv-olma)
install(TARGETS ziv-olma-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY "${olma_vst3}" DESTINATION ${CMAKE_INSTALL_LIBDIR}/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${olma_lv2}" DESTINATION ${CMAKE_INSTALL_LIBDIR}/lv2 USE_SOURCE_PERMISSIONS)
if(TARGET ZivOlma_CLAP)
    install(FILES "$<TARGET_FILE:ZivOlma_CLAP>" DESTINATION ${CMAKE_INSTALL_LIBDIR}/clap)
    # CPack takes a shared object right under /usr/lib for a library and has the package call
    # ldconfig, which lintian rightly warns of: said to lintian as known, with the reason.
    install(FILES "${OLMA_LINUX_DIR}/lintian-overrides" DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ziv-olma)
endif()
install(CODE [[
    # Only what this install put in place, as its manifest lists it: never another file that
    # happens to lie beside ours.
    foreach(listed ${CMAKE_INSTALL_MANIFEST_FILES})
        set(installed "$ENV{DESTDIR}${listed}")  # the manifest names them without a staging root
        if(installed MATCHES "/bin/ziv-olma(-render)?$" OR installed MATCHES "/ZIV-OLMA\\.(vst3|lv2)/.*\\.so$"
           OR installed MATCHES "/clap/ZIV-OLMA\\.clap$")
            execute_process(COMMAND strip --strip-unneeded --remove-section=.comment --remove-section=.note "${installed}")
            file(CHMOD "${installed}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        elseif(installed MATCHES "/ZIV-OLMA\\.(vst3|lv2)/")
            # The bundles' other files are data.
            file(CHMOD "${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endif()
    endforeach()
]])

install(FILES "${OLMA_LINUX_DIR}/ziv-olma.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${OLMA_ICON_SIZES})
    install(FILES "${OLMA_PACKAGE_STAGE}/icons/${size}/ziv-olma.png"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${page_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${OLMA_LINUX_DIR}/copyright" "${OLMA_PACKAGE_STAGE}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ziv-olma)

# The Debian package: its dependencies computed from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ziv-olma)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR DORIM)
set(CPACK_PACKAGE_CONTACT "DORIM <packages@dorim.audio>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NOT OLMA_WEBSITE_URL MATCHES "://([^/]*\\.)?example\\.(com|org|net)(/|$)")
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${OLMA_WEBSITE_URL}")  # not while it is the placeholder
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vocal air enhancer (VST3, LV2, standalone, batch renderer)")
set(CPACK_PACKAGE_DESCRIPTION "ZIV-OLMA lifts a voice's presence (a bell at 4.2 kHz) and its air (a high
shelf at 9 kHz) while deciding all the time how much lift to allow: a
noise-floor guard withholds it in pauses so hiss is not brightened, and a
harshness detector pulls it back when the top end turns hard.

This package holds the VST3 and LV2 plug-ins, the standalone program
(ziv-olma) and the batch renderer (ziv-olma-render), which writes a JSON
Lines or CSV report with EBU R128 loudness and splits libraries into shards.")
include(CPack)
