# Sourced by the scripts that open a database file in-process.
# Embedded Firebird keeps its lock files in /tmp/firebird, which Debian makes
# writable only by the firebird group. A user outside that group gets a lock
# folder of their own: an embedded database is opened by one process at a
# time, so nothing is shared through it. (The program does the same.)
if [ -z "${FIREBIRD_LOCK:-}" ] && [ -d /tmp/firebird ] && [ ! -w /tmp/firebird ]; then
    export FIREBIRD_LOCK="${XDG_RUNTIME_DIR:-$HOME/.cache}/velarmo-firebird"
    mkdir -p "$FIREBIRD_LOCK"
fi
