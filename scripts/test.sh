#!/usr/bin/env bash
# Sets Velarmo up and runs the whole test suite under CTest, headless. The
# tests start and stop what they need themselves (template databases, a
# private Firebird server on 127.0.0.1).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELARMO_BUILD_DIR:-$root/build}
# The phones' page is tested in Debian's Chromium, driven by playwright-core
# from npm (tests/phones/browser; it downloads no browser of its own).
extra="chromium"
command -v node >/dev/null || extra="$extra nodejs npm"
VELARMO_EXTRA_PACKAGES="$extra ${VELARMO_EXTRA_PACKAGES:-}" \
    VELARMO_CMAKE_ARGS="-DVELARMO_WERROR=ON ${VELARMO_CMAKE_ARGS:-}" bash "$root/scripts/setup.sh"
browser="$root/tests/phones/browser"
if [ ! -d "$browser/node_modules/playwright-core" ] || [ "$browser/package-lock.json" -nt "$browser/node_modules/.package-lock.json" ]; then
    (cd "$browser" && npm ci --no-audit --no-fund --loglevel=error)
fi
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
