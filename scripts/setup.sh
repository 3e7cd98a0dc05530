#!/usr/bin/env bash
# Installs what Velarmo needs on Debian 12, builds it, and installs the
# database's own module into Firebird. Each step runs only when it has
# something to do: with nothing missing, nothing changed and the scheduler up,
# a second run installs nothing, asks for no password and builds nothing.
# Root is needed only to install packages, the module or start CUPS: run as
# root, or through sudo when it is there; without either the script says what
# to run as root.
#   VELARMO_BUILD_DIR   where to build (default: build/ in the source tree)
#   VELARMO_CMAKE_ARGS  extra arguments for the CMake configure step (the
#                       build folder is configured again when they are given)
#   VELARMO_EXTRA_PACKAGES  more Debian packages to install, blank-separated
#   VELARMO_BUILD_TARGETS   what to build, blank-separated (default: everything,
#                       the tests and the benchmarks included)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELARMO_BUILD_DIR:-$root/build}

# Runs a command as root: itself when root, through sudo when installed;
# otherwise says what to run as root and stops.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "setup: this step needs root and sudo is not installed. As root run:" >&2
        echo "    su -c '$*'" >&2
        echo "then run this command again." >&2
        exit 1
    fi
}

packages=(
    # build
    cmake ninja-build g++ pkgconf
    qt6-base-dev libqt6sql6-ibase qt6-qpa-plugins
    # the close report's charts (Debian's qt6-charts-dev forgets the OpenGL files its CMake package needs)
    qt6-charts-dev libqt6opengl6-dev
    # the waiters' phones: openssl, which makes the server station's certificate
    # (and tells the tests which TLS suites the server offers)
    openssl
    # the toolkit's own buttons and dialogs in Spanish
    qt6-translations-l10n
    firebird-dev libboost-dev libssl-dev
    # database: the embedded engine, isql-fb and the server for several stations
    firebird3.0-server firebird3.0-utils
    # printing and the fonts tickets and screens are drawn with
    cups libcups2-dev printer-driver-cups-pdf poppler-utils fonts-dejavu-core fonts-open-sans
    # the Debian package (cpack: dpkg-shlibdeps), its icons drawn from the SVG,
    # and the checks of the package, its menu entry and its AppStream data
    dpkg-dev librsvg2-bin lintian desktop-file-utils appstream
)
# what the caller needs besides (the tests: the browser the phones' page is tested in)
# shellcheck disable=SC2206
packages+=(${VELARMO_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
    [[ $p == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${#missing[@]} Debian packages: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        echo "setup: these packages are missing: ${missing[*]}" >&2
        echo "As root run:" >&2
        echo "    su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
        echo "then run this command again." >&2
        exit 1
    fi
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The printers are CUPS queues: start the scheduler when it is not running
# (a machine without systemd, or one where it was never enabled).
if [ "$(lpstat -r 2>/dev/null)" != "scheduler is running" ]; then
    echo "setup: starting the printing scheduler (CUPS)"
    if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
        as_root systemctl enable --now cups >/dev/null 2>&1 || true
    fi
    if [ "$(lpstat -r 2>/dev/null)" != "scheduler is running" ]; then
        as_root mkdir -p /run/cups
        as_root cupsd
    fi
fi

# Configured once; the build itself configures again when a CMakeLists changes.
if [ ! -f "$build/build.ninja" ] || [ -n "${VELARMO_CMAKE_ARGS:-}" ]; then
    echo "setup: configuring the build in $build"
    # shellcheck disable=SC2086
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VELARMO_CMAKE_ARGS:-} >/dev/null
fi
# shellcheck disable=SC2206
targets=(${VELARMO_BUILD_TARGETS:-})
echo "setup: building ${targets[*]:-everything} (the first time takes a few minutes)"
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build" --target "${targets[@]}"
else
    cmake --build "$build"
fi
bash "$root/db/install-udr.sh" "$build"
