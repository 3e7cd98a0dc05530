#!/usr/bin/env bash
# Backs a Velarmo database up with Firebird's gbak.
#   backup-database.sh DATABASE BACKUP_FILE
# DATABASE is a local file (opened in-process, embedded: no program may have
# it open meanwhile) or one on the server, as "host:path" or
# "host/port:path". The account is Firebird's own ISC_USER and ISC_PASSWORD
# from the environment (ISC_USER defaults to SYSDBA; an embedded database
# needs no password); it is never put on gbak's command line. The backup is
# written aside and put in place as BACKUP_FILE only when complete, so a
# failed run leaves an earlier backup of that name as it was; any error exits
# non-zero.
set -euo pipefail
# a backup holds the business's data and the users' password hashes
umask 077

db_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=firebird-env.sh
. "$db_dir/firebird-env.sh"

usage() {
    echo "usage: backup-database.sh DATABASE BACKUP_FILE" >&2
    exit 2
}

fail() {
    echo "backup-database.sh: $*" >&2
    exit 1
}

[ $# -eq 2 ] || usage
database=$1
backup=$2
[ -n "$database" ] && [ -n "$backup" ] || usage

gbak=$(command -v gbak || true)
[ -n "$gbak" ] || { [ -x /usr/bin/gbak ] && gbak=/usr/bin/gbak; } ||
    fail "gbak not found (Debian package firebird3.0-utils)"

# a local file (no "host:" before the path) must be there
case "$database" in
/* | ./* | ../*) [ -f "$database" ] || fail "database $database not found" ;;
*:*) ;;
*) [ -f "$database" ] || fail "database $database not found" ;;
esac

parent=$(dirname "$backup")
[ -d "$parent" ] || fail "folder $parent does not exist"
[ ! -d "$backup" ] || fail "$backup is a folder"
backup=$(cd "$parent" && pwd)/$(basename "$backup")
partial=$backup.incompleto

export ISC_USER=${ISC_USER:-SYSDBA}

cleanup() {
    local status=$?
    rm -f "$partial"
    if [ $status -ne 0 ]; then
        echo "backup-database.sh: backup failed; $backup left as it was" >&2
    fi
    exit $status
}
trap cleanup EXIT

rm -f "$partial"
"$gbak" -b "$database" "$partial" || fail "gbak could not back $database up"
[ -s "$partial" ] || fail "gbak wrote no backup"
mv -f "$partial" "$backup"
echo "backup written: $backup"
