# Installation and the Debian package: the programs in bin, the DSP libraries in a private folder found
# through the programs' run path, and the desktop integration (launcher, file types, icon).
include(GNUInstallDirs)

set(SCOPELINE_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/scopeline)

set(scopeline_programs scopeline-cli scopeline-wavegen)
if(TARGET scopeline)
    list(APPEND scopeline_programs scopeline)
endif()
foreach(program IN LISTS scopeline_programs)
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${SCOPELINE_PRIVATE_LIBDIR}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

foreach(lib QSD_Math QSD_Measure QSD_Extract)
    if(TARGET ${lib})
        install(TARGETS ${lib} LIBRARY DESTINATION ${SCOPELINE_PRIVATE_LIBDIR} NAMELINK_SKIP)
    endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/scopeline.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/scopeline-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME scopeline.xml)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/scopeline.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scopeline)
set(CPACK_PACKAGE_VENDOR "Scopeline")
set(CPACK_PACKAGE_CONTACT "Scopeline developers <dev@scopeline.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer and analyser of digital storage oscilloscope waveform files")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-translations-l10n: Qt's own buttons and file dialogs in Chinese. xdg-utils: "Open folder" shows the
# export folder through xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-wqy-microhei, libqt6svg6, qt6-translations-l10n")
# python3-numpy: the Python module scopeline (installed for the system's Python 3) hands out numpy arrays.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, python3-numpy")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
