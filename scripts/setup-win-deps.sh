#!/usr/bin/env bash
# Cross-builds the Windows build's libraries that Debian does not package for
# mingw-w64 (libdeflate, ISA-L, the Brotli decoder) from Debian's own source
# packages, into .deps/mingw-prefix. Also points that prefix at the
# header-only nlohmann-json from the host, through symlinks. Safe to run
# again: finished steps are skipped silently.
#
# Usage: scripts/setup-win-deps.sh      (root or sudo only to add deb-src)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
deps=$root/.deps
src=$deps/src
build=$deps/build
prefix=$deps/mingw-prefix
toolchain=$root/cmake/toolchain-mingw64.cmake
triple=x86_64-w64-mingw32
jobs=$(nproc)

log() { printf 'setup-win-deps: %s\n' "$*" >&2; }
quietly() {  # runs a command, showing its output only when it fails
    local out
    if ! out=$("$@" 2>&1); then
        printf '%s\n' "$out" >&2
        log "failed: $*"
        return 1
    fi
}

# This machine's Debian release (bookworm, trixie): its own source packages
# are the ones built.
release=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
[[ -n $release ]] || { log "/etc/os-release names no release"; exit 1; }

have_release_sources() {
    apt-get indextargets --format '$(CREATED_BY) $(CODENAME) $(COMPONENT)' 2>/dev/null |
        grep -qx "Sources $release main"
}

# The mirror this machine already installs the release's binary packages from.
release_mirror() {
    local uri
    uri=$(awk -v release="$release" 'BEGIN { RS = ""; FS = "\n" }
        /(^|\n)Types:[^\n]*deb([ \n]|$)/ && $0 ~ "(^|\n)Suites:([^\n]* )?" release "( |\n|$)" {
            for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, f, " "); print f[2]; exit } }' \
        /etc/apt/sources.list.d/*.sources 2>/dev/null)
    if [[ -z $uri && -f /etc/apt/sources.list ]]; then
        uri=$(awk -v release="$release" '$1 == "deb" && $3 == release { print $2; exit }' /etc/apt/sources.list)
    fi
    printf '%s' "$uri"
}

ensure_deb_src() {
    have_release_sources && return
    local mirror
    mirror=$(release_mirror)
    [[ -n $mirror ]] || { log "no $release entry in the apt sources to take a mirror from"; exit 1; }
    log "adding a deb-src entry for $release main to /etc/apt/sources.list.d/$release-src.sources"
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' "$mirror" "$release" \
        /usr/share/keyrings/debian-archive-keyring.gpg |
        as_root tee "/etc/apt/sources.list.d/$release-src.sources" >/dev/null
    apt_get update
    have_release_sources || { log "apt still lists no $release sources"; exit 1; }
}

# Unpacks Debian's source package $1 (with Debian's patches applied) under
# $src and prints the directory.
fetch_source() {
    local package=$1 dir=""
    [[ ! -d $src ]] || dir=$(find "$src" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -1)
    if [[ -z $dir ]]; then
        ensure_deb_src
        mkdir -p "$src"
        log "fetching the $package source package"
        # Inside $(...), where a failure would not end the script by itself.
        (cd "$src" && quietly apt-get source -q "$package") || exit 1
        dir=$(find "$src" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -1)
        [[ -n $dir ]] || { log "apt-get source left no $package directory in $src"; exit 1; }
    fi
    printf '%s\n' "$dir"
}

# pkg-config file for a static library in $prefix.
write_pc() {  # name description version libs
    mkdir -p "$prefix/lib/pkgconfig"
    cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $2
Version: $3
Libs: -L\${libdir} $4
Cflags: -I\${includedir}
EOF
}

build_libdeflate() {
    local dir version stamp
    dir=$(fetch_source libdeflate)
    version=${dir##*/libdeflate-}
    stamp=$prefix/.libdeflate-$version
    [[ -e $stamp ]] && return
    log "building libdeflate $version"
    rm -rf "$build/libdeflate"
    mkdir -p "$build" "$prefix/lib" "$prefix/include"
    cp -a "$dir" "$build/libdeflate"  # the Makefile builds in its source tree
    # The mingw rules name the static library libdeflatestatic.lib; only that
    # one is built, and it is installed under the name -ldeflate finds.
    quietly make -C "$build/libdeflate" -j"$jobs" CC=$triple-gcc-posix AR=$triple-ar \
        DISABLE_SHARED=1 libdeflatestatic.lib
    install -m644 "$build/libdeflate/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
    install -m644 "$build/libdeflate/libdeflate.h" "$prefix/include/"
    write_pc libdeflate "Fast implementation of DEFLATE, zlib, and gzip" "$version" -ldeflate
    touch "$stamp"
}

build_brotli() {
    local dir version stamp out
    dir=$(fetch_source brotli)
    version=${dir##*/brotli-}
    stamp=$prefix/.brotli-$version
    [[ -e $stamp ]] && return
    log "building the Brotli decoder $version"
    out=$build/brotli
    rm -rf "$out"
    quietly cmake -S "$dir" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBROTLI_DISABLE_TESTS=ON -DBROTLI_BUNDLED_MODE=ON
    quietly cmake --build "$out" --target brotlidec-static brotlicommon-static
    mkdir -p "$prefix/lib" "$prefix/include"
    install -m644 "$out/libbrotlicommon-static.a" "$prefix/lib/libbrotlicommon.a"
    install -m644 "$out/libbrotlidec-static.a" "$prefix/lib/libbrotlidec.a"
    cp -r "$dir/c/include/brotli" "$prefix/include/"
    # Static only: the decoder's file names the common library itself,
    # because no shared library pulls it in.
    write_pc libbrotlidec "Brotli decoder library" "$version" "-lbrotlidec -lbrotlicommon"
    touch "$stamp"
}

build_isal() {
    local dir version stamp out
    dir=$(fetch_source libisal)
    version=${dir##*/libisal-}
    stamp=$prefix/.libisal-$version
    [[ -e $stamp ]] && return
    log "building ISA-L $version"
    out=$build/libisal
    rm -rf "$out"
    mkdir -p "$build"
    cp -a "$dir" "$out"  # autoreconf writes into the tree
    (
        cd "$out"
        quietly autoreconf -fi
        # Its configure picks yasm for the win64 object format.
        quietly ./configure --host=$triple CC=$triple-gcc-posix --disable-shared --enable-static --prefix="$prefix"
        quietly make -j"$jobs" libisal.la
        quietly make install-libLTLIBRARIES install-pkgconfigDATA install-nobase_includeHEADERS install-pkgincludeHEADERS
    )
    rm -f "$prefix/lib/libisal.la"
    touch "$stamp"
}

# nlohmann-json is header-only and target-independent: expose the host's
# copy inside the prefix so the cross build never adds /usr/include itself.
link_nlohmann_json() {
    [[ -d /usr/include/nlohmann && -d /usr/share/cmake/nlohmann_json ]] ||
        { log "nlohmann-json3-dev is not installed"; exit 1; }
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
    ln -sfn /usr/share/cmake/nlohmann_json "$prefix/share/cmake/nlohmann_json"
}

command -v $triple-g++-posix >/dev/null ||
    { log "install the packages in scripts/packages-win.txt first"; exit 1; }
build_libdeflate
build_isal
build_brotli
link_nlohmann_json
