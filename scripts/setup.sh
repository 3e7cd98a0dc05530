#!/usr/bin/env bash
# Installs what Velarmo needs on Debian 12 (asking for root through sudo when
# not root), builds it, and installs the database's own module into Firebird.
#   VELARMO_BUILD_DIR   where to build (default: build/ in the source tree)
#   VELARMO_CMAKE_ARGS  extra arguments for the CMake configure step
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELARMO_BUILD_DIR:-$root/build}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi

packages=(
    # build
    cmake ninja-build g++ pkgconf
    qt6-base-dev libqt6sql6-ibase qt6-qpa-plugins
    # the toolkit's own buttons and dialogs in Spanish
    qt6-translations-l10n
    firebird-dev libboost-dev libssl-dev
    # database: the embedded engine, isql-fb and the server for several stations
    firebird3.0-server firebird3.0-utils
    # printing and the fonts tickets and screens are drawn with
    cups libcups2-dev printer-driver-cups-pdf poppler-utils fonts-dejavu-core fonts-open-sans
)

missing=()
for p in "${packages[@]}"; do
    [[ $p == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The printers are CUPS queues: start the scheduler when it is not running
# (a machine without systemd, or one where it was never enabled).
if [ "$(lpstat -r 2>/dev/null)" != "scheduler is running" ]; then
    if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
        $sudo systemctl enable --now cups >/dev/null 2>&1 || true
    fi
    if [ "$(lpstat -r 2>/dev/null)" != "scheduler is running" ]; then
        $sudo mkdir -p /run/cups
        $sudo cupsd
    fi
fi

# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VELARMO_CMAKE_ARGS:-}
cmake --build "$build"
bash "$root/db/install-udr.sh" "$build"
