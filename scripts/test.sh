#!/usr/bin/env bash
# Sets Velarmo up and runs the whole test suite under CTest, headless. The
# tests start and stop what they need themselves (template databases, a
# private Firebird server on 127.0.0.1).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELARMO_BUILD_DIR:-$root/build}
VELARMO_CMAKE_ARGS="-DVELARMO_WERROR=ON ${VELARMO_CMAKE_ARGS:-}" bash "$root/scripts/setup.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
