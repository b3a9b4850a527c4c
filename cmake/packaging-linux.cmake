# The Linux program's files in the usual places, and CPack's Debian package
# of them, its runtime dependencies read from the binary by dpkg-shlibdeps.
include(GNUInstallDirs)
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

configure_file(${PACKAGING_DIR}/linux/${TESSIVAR_APP_ID}.metainfo.xml.in
  ${PACKAGING_OUT}/${TESSIVAR_APP_ID}.metainfo.xml @ONLY)
configure_file(${PACKAGING_DIR}/linux/tessivar.1.in ${PACKAGING_OUT}/tessivar.1 @ONLY)

execute_process(
  COMMAND ${Python3_EXECUTABLE} -c
    "import datetime, email.utils, sys; print(email.utils.format_datetime(datetime.datetime.fromisoformat(sys.argv[1] + 'T00:00:00+00:00')))"
    ${TESSIVAR_RELEASE_DATE}
  OUTPUT_VARIABLE TESSIVAR_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PACKAGING_DIR}/linux/changelog.in ${PACKAGING_OUT}/changelog @ONLY)

# The licence text once, in LICENSE; the copyright file carries it indented,
# its blank lines as " ." and without the title line.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^MIT License\n\n" "" license_text "${license_text}")
string(STRIP "${license_text}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " TESSIVAR_LICENSE_BODY " ${license_text}")
configure_file(${PACKAGING_DIR}/linux/copyright.in ${PACKAGING_OUT}/copyright @ONLY)

# Debian wants the manual and the changelog compressed, without a timestamp.
foreach(name tessivar.1 changelog)
  add_custom_command(
    OUTPUT ${PACKAGING_OUT}/${name}.gz
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gzip_fixed.py ${PACKAGING_OUT}/${name} ${PACKAGING_OUT}/${name}.gz
    DEPENDS ${PACKAGING_OUT}/${name} ${CMAKE_SOURCE_DIR}/tools/gzip_fixed.py
    VERBATIM)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${PACKAGING_OUT}/tessivar.1.gz ${PACKAGING_OUT}/changelog.gz)

install(TARGETS tessivar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PACKAGING_DIR}/linux/${TESSIVAR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGING_OUT}/${TESSIVAR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TESSIVAR_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/icons/tessivar.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TESSIVAR_APP_ID}.svg)
install(FILES ${PACKAGING_OUT}/tessivar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${PACKAGING_OUT}/copyright ${PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Not started at login unless the user copies this into ~/.config/autostart.
install(FILES ${PACKAGING_DIR}/linux/autostart.desktop
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/autostart RENAME ${TESSIVAR_APP_ID}.desktop)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessivar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tessivar developers")
set(CPACK_PACKAGE_CONTACT ${TESSIVAR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${TESSIVAR_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION [[
Tessivar runs in the background with a tray icon. Ctrl+Alt+A shows a
small lens at the mouse cursor that magnifies the monitor under it; the
mouse wheel zooms, a click freezes it, Ctrl+Alt+A again puts it away.

It runs in X11 sessions, and in Wayland sessions of sway (and other
wlroots compositors) and KDE Plasma; the tray wants StatusNotifierItem.]])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${DIST_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
