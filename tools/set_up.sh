# What ./run and ./run-tests share. Sourced in the project's root.

install_missing_packages() {
    local missing=() package
    for package in $(sed 's/#.*//' packages.txt); do
        [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing ${missing[*]}" >&2
    local as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# build <preset> <folder> <target>
build() {
    [ -f "$2/build.ninja" ] || cmake --preset "$1"
    cmake --build "$2" --parallel "$(nproc)" --target "$3"
}
