#!/usr/bin/env bash
# Sets Velarmo up and starts it in the current working directory: installs
# what is missing, builds, creates database.fdb here with the demo restaurant
# when there is none (and no data.ini names another database), and starts the
# program on it (embedded, one station).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELARMO_BUILD_DIR:-$root/build}
# only the program and the database's module: the tests and the benchmarks
# are built by the test command
VELARMO_BUILD_TARGETS="velarmo velarmo_udr" bash "$root/scripts/setup.sh"
# shellcheck source=../db/firebird-env.sh
. "$root/db/firebird-env.sh"
if [ ! -e "$PWD/database.fdb" ] && [ ! -e "$PWD/data.ini" ]; then
    echo "start: creating database.fdb here with the demo restaurant"
    "$root/db/create-database.sh" "$PWD/database.fdb" --demo
elif [ -f "$PWD/database.fdb" ]; then
    # a database made by an earlier version gets the schema this one needs
    VELARMO_QUIET=1 "$root/db/upgrade-database.sh" "$PWD/database.fdb"
fi
echo "start: starting Velarmo"
exec "$build/src/velarmo" "$@"
