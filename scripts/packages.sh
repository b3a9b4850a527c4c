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

# How long apt_get waits for another installation to let go of the package
# system: at a desktop's first boot unattended upgrades often hold it a while.
apt_lock_wait_seconds=1200

# apt-get as root with its output left out, waiting while another program
# holds apt's or dpkg's lock; errors on stderr.
apt_get() {
    local deadline=$((SECONDS + apt_lock_wait_seconds)) told="" status errors
    while :; do
        status=0
        errors=$(as_root env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1 >/dev/null) || status=$?
        if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" <<<"$errors" || [ "$SECONDS" -ge "$deadline" ]; then
            [ -z "$errors" ] || printf '%s\n' "$errors" >&2
            return "$status"
        fi
        if [ -z "$told" ]; then
            echo "Waiting up to $((apt_lock_wait_seconds / 60)) minutes for another package installation to" \
                "finish ($(grep -o 'held by process [^)]*)' <<<"$errors" | head -1 || echo "apt's lock is taken"))" >&2
            told=1
        fi
        sleep 5
    done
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
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

install_listed() {
    local names
    names=$(listed_packages "$@")
    # shellcheck disable=SC2086 # one name a word
    install_packages $names
}
