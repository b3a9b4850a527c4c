# The page is built by its own tool chain (npm + Vite) and packed into the
# executable as Brotli streams, with the policy's script hashes computed from
# the same files, so the document and the table cannot disagree.
set(PAGE_DIR ${CMAKE_SOURCE_DIR}/page)
set(PAGE_DIST ${CMAKE_BINARY_DIR}/page-dist)
set(PACKAGED_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/packaged_assets.cpp)

file(GLOB_RECURSE PAGE_SOURCES CONFIGURE_DEPENDS
  ${PAGE_DIR}/src/*.ts ${PAGE_DIR}/src/*.css ${PAGE_DIR}/src/*.vue ${PAGE_DIR}/public/*
  ${PAGE_DIR}/index.html ${PAGE_DIR}/package.json ${PAGE_DIR}/vite.config.ts ${PAGE_DIR}/tsconfig.json)

add_custom_command(
  OUTPUT ${PAGE_DIST}/index.html
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/npm run --silent build -- --outDir ${PAGE_DIST} --emptyOutDir --logLevel warn
  WORKING_DIRECTORY ${PAGE_DIR}
  DEPENDS ${PAGE_SOURCES}
  COMMENT "Building the page"
  VERBATIM)

add_custom_command(
  OUTPUT ${PACKAGED_ASSETS_CPP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/pack_assets.py ${PAGE_DIST} ${PACKAGED_ASSETS_CPP}
  DEPENDS ${PAGE_DIST}/index.html ${CMAKE_SOURCE_DIR}/tools/pack_assets.py
  COMMENT "Packing the page into the executable"
  VERBATIM)

set(ICONS_CPP ${CMAKE_BINARY_DIR}/generated/icons.cpp)
add_custom_command(
  OUTPUT ${ICONS_CPP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/embed_icons.py ${CMAKE_SOURCE_DIR}/icons ${ICONS_CPP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/embed_icons.py ${CMAKE_SOURCE_DIR}/icons/icon-16.png ${CMAKE_SOURCE_DIR}/icons/icon-512.png
  COMMENT "Embedding the icons"
  VERBATIM)

# Custom-command outputs are only built for targets of this directory, so the
# host's asset library depends on this target.
add_custom_target(generated_sources DEPENDS ${PACKAGED_ASSETS_CPP} ${ICONS_CPP})
