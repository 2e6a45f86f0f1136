# Finds JUCE: the installed package (Debian's juce-modules-source, JUCE 7) by default,
# or a JUCE source folder (JUCE 7 or 8) given as OLMA_JUCE_DIR.

set(OLMA_JUCE_DIR "" CACHE PATH "A JUCE source folder to build against instead of the installed JUCE package")

if(OLMA_JUCE_DIR)
    add_subdirectory("${OLMA_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    set(OLMA_SYSTEM_CODECS OFF)
else()
    find_package(JUCE CONFIG REQUIRED)
    # Debian's JUCE leaves its bundled image and compression libraries out: they come from the system.
    set(OLMA_SYSTEM_CODECS ON)
endif()

if(OLMA_SYSTEM_CODECS)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(OLMA_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
endif()

set(OLMA_JUCE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
    juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils)

# No audio-file codecs in the framework: the plug-in reads no audio file, and the renderer and the
# tests read and write theirs through libsndfile.
set(OLMA_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Links the system image and compression libraries where JUCE expects them from the system.
function(olma_link_codecs target)
    if(OLMA_SYSTEM_CODECS)
        target_link_libraries(${target} PRIVATE PkgConfig::OLMA_CODECS)
    endif()
endfunction()

# The framework as a plug-in host, for the programs that load the built plug-in the way a host does
# (the VST3 and LV2 host tests). A host is a program of another kind than the plug-in: the plug-in
# carries no hosting code, so these few programs get a compile of the framework of their own, with
# only the modules a host needs.
function(olma_add_host_framework target)
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
                juce::juce_gui_basics juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_processors
        PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${target}
        PUBLIC ${OLMA_JUCE_DEFINITIONS} JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_MODAL_LOOPS_PERMITTED=1
        INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    olma_link_codecs(${target})
endfunction()
