# Libraries shared by every target. Native builds take them from pkg-config;
# the Windows cross build points CMAKE_PREFIX_PATH at its own cross-built copies.
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
# ISA-L's igzip: the screenshot's deflate, several times faster than libdeflate's fastest level.
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
