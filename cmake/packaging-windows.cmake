# The Windows zip (the program, README, licence) and a per-user installer made
# with Debian's NSIS, both in build-win/dist: `cmake --build build-win --target dist`.
set(WIN_PACKAGE tessivar-${PROJECT_VERSION}-windows-x64)
set(STAGE_DIR ${CMAKE_BINARY_DIR}/dist-stage)
set(WIN_ZIP ${DIST_DIR}/${WIN_PACKAGE}.zip)
set(WIN_SETUP ${DIST_DIR}/${WIN_PACKAGE}-setup.exe)
set(STAGED_FILES ${STAGE_DIR}/tessivar.exe ${STAGE_DIR}/README.md ${STAGE_DIR}/LICENSE.txt)
# The application icon made for the executable's resources.
set(APP_ICO ${CMAKE_BINARY_DIR}/host/platform/win32/tessivar.ico)

# Without its debugging sections; the resources stay as they are.
add_custom_command(
  OUTPUT ${STAGED_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STAGE_DIR}
  COMMAND ${CMAKE_STRIP} --strip-debug -o ${STAGE_DIR}/tessivar.exe $<TARGET_FILE:tessivar>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${STAGE_DIR}/README.md
  # A name Windows opens with a double click.
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${STAGE_DIR}/LICENSE.txt
  DEPENDS tessivar ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
  VERBATIM)

add_custom_command(
  OUTPUT ${WIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${WIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${WIN_ZIP} --format=zip tessivar.exe README.md LICENSE.txt
  WORKING_DIRECTORY ${STAGE_DIR}
  DEPENDS ${STAGED_FILES}
  COMMENT "Zipping ${WIN_PACKAGE}"
  VERBATIM)

# makensis is looked up when the installer is made (scripts/package installs it),
# so the program itself builds without it.
add_custom_command(
  OUTPUT ${WIN_SETUP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_DIR}
  COMMAND makensis -V2 -INPUTCHARSET UTF8
    -DVERSION=${PROJECT_VERSION} -DSTAGE=${STAGE_DIR} -DAPP_ICON=${APP_ICO} -DOUTFILE=${WIN_SETUP}
    ${PACKAGING_DIR}/windows/installer.nsi
  DEPENDS ${STAGED_FILES} ${PACKAGING_DIR}/windows/installer.nsi
  COMMENT "Making the installer ${WIN_PACKAGE}-setup.exe"
  VERBATIM)

add_custom_target(dist DEPENDS ${WIN_ZIP} ${WIN_SETUP})
