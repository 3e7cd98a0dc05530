# Sourced by the scripts that open a database file in-process.
# Embedded Firebird keeps its lock files in /tmp/firebird, which Debian makes
# writable only by the firebird group. A user outside that group gets a lock
# folder of their own: an embedded database is opened by one process at a
# time, so nothing is shared through it. (The program does the same.)
# HOME may be unset (env -i, some service managers): ~ is then the account's
# home from the password database.
if [ -z "${FIREBIRD_LOCK:-}" ] && [ -d /tmp/firebird ] && [ ! -w /tmp/firebird ]; then
    velarmo_home=~
    export FIREBIRD_LOCK="${XDG_RUNTIME_DIR:-$velarmo_home/.cache}/velarmo-firebird"
    unset velarmo_home
    mkdir -p "$FIREBIRD_LOCK"
fi
