# Libraries shared by every target. Native builds take them from pkg-config;
# the Windows cross build points CMAKE_PREFIX_PATH at its own cross-built copies.
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
