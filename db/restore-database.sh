#!/usr/bin/env bash
# Restores a backup made by gbak (backup-database.sh, or the program's
# "Respaldar base de datos...") into a new Velarmo database.
#   restore-database.sh BACKUP_FILE NEW_DATABASE
# NEW_DATABASE is a local file (created in-process, embedded) or a path on
# the server, as "host:path" or "host/port:path". It must not exist yet: a
# database is never overwritten (gbak's -c refuses an existing one on the
# server too). Put the new database in use afterwards, with every station
# closed, by the stations' connection settings or by swapping the files.
# The account is ISC_USER and ISC_PASSWORD from the environment, as for
# backup-database.sh. Any error removes the half-made local file and exits
# non-zero.
set -euo pipefail

db_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=firebird-env.sh
. "$db_dir/firebird-env.sh"

usage() {
    echo "usage: restore-database.sh BACKUP_FILE NEW_DATABASE" >&2
    exit 2
}

fail() {
    echo "restore-database.sh: $*" >&2
    exit 1
}

[ $# -eq 2 ] || usage
backup=$1
target=$2
[ -n "$backup" ] && [ -n "$target" ] || usage

gbak=$(command -v gbak || true)
[ -n "$gbak" ] || { [ -x /usr/bin/gbak ] && gbak=/usr/bin/gbak; } ||
    fail "gbak not found (Debian package firebird3.0-utils)"

[ -f "$backup" ] || fail "backup $backup not found"

local_target=true
case "$target" in
/* | ./* | ../*) ;;
*:*) local_target=false ;;
esac
if [ "$local_target" = true ]; then
    if [ -e "$target" ] || [ -L "$target" ]; then
        fail "$target already exists; a database is never overwritten"
    fi
    parent=$(dirname "$target")
    [ -d "$parent" ] || fail "folder $parent does not exist"
    target=$(cd "$parent" && pwd)/$(basename "$target")
fi

export ISC_USER=${ISC_USER:-SYSDBA}

started=false
cleanup() {
    local status=$?
    if [ $status -ne 0 ] && [ "$started" = true ] && [ "$local_target" = true ]; then
        rm -f "$target"
        echo "restore-database.sh: restore failed; $target removed" >&2
    fi
    exit $status
}
trap cleanup EXIT

started=true
"$gbak" -c "$backup" "$target" || fail "gbak could not restore $backup into $target"
echo "database restored: $target"
