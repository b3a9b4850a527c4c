# What users install: on Linux the program's files for `cmake --install` and
# CPack's Debian package (build/dist), on Windows a zip and a per-user
# installer (target `dist`, build-win/dist).
set(TESSIVAR_MAINTAINER "Tessivar developers <developers@tessivar.org>")
set(TESSIVAR_SUMMARY "screen magnifier in the tray")
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(DIST_DIR ${CMAKE_BINARY_DIR}/dist)
if(WIN32)
  include(cmake/packaging-windows.cmake)
else()
  include(cmake/packaging-linux.cmake)
endif()
