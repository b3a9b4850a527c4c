# Sourced by the scripts that install Debian packages. Works as root and as a
# user who may use sudo; names come only from the lists in scripts/.

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "installing packages needs root or sudo: $*" >&2
        return 1
    fi
}

# The package names in the given lists: one a line, "#" starts a comment.
listed_packages() {
    local list
    for list in "$@"; do
        sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$list"
    done | sort -u
}

# Installs those of the named packages this machine lacks; quiet when none is.
install_packages() {
    local missing=() package
    for package in "$@"; do
        [[ $package =~ ^[a-z0-9][a-z0-9+.-]+$ ]] || { echo "not a package name: $package" >&2; return 1; }
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install_listed() {
    local names
    names=$(listed_packages "$@")
    # shellcheck disable=SC2086 # one name a word
    install_packages $names
}
