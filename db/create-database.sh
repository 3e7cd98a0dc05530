#!/usr/bin/env bash
# Creates a new, empty Velarmo database.
#   create-database.sh PATH [--demo]
# PATH must not exist yet. The database is created in-process (embedded
# Firebird, user SYSDBA), with ISO8859_1 as its character set, from
# schema.sql and initial.sql, brought up to the current schema version by the
# steps of upgrades/ (upgrade-database.sh); --demo adds the demo restaurant of demo.sql
# with its pictures. The admin's password is VELARMO_ADMIN_PASSWORD when set,
# else ADMIN_INITIAL_PASSWORD of defaults.env. Any error stops the creation,
# removes the half-made file and exits non-zero.
#
# The password hashing module must be installed first (install-udr.sh).
set -euo pipefail

db_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
udr_dir=${VELARMO_UDR_DIR:-/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/udr}
# shellcheck source=firebird-env.sh
. "$db_dir/firebird-env.sh"
# shellcheck source=isql.sh
. "$db_dir/isql.sh"

usage() {
    echo "usage: create-database.sh PATH [--demo]" >&2
    exit 2
}

fail() {
    echo "create-database.sh: $*" >&2
    exit 1
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
target=$1
demo=false
if [ $# -eq 2 ]; then
    [ "$2" = "--demo" ] || usage
    demo=true
fi
[ -n "$target" ] || usage

if [ -e "$target" ] || [ -L "$target" ]; then
    fail "$target already exists; a database is never overwritten"
fi
parent=$(dirname "$target")
[ -d "$parent" ] || fail "folder $parent does not exist"
target=$(cd "$parent" && pwd)/$(basename "$target")

command -v isql-fb >/dev/null || fail "isql-fb not found (Debian package firebird3.0-utils)"
[ -f "$udr_dir/libvelarmo_udr.so" ] ||
    fail "the password module is not installed in $udr_dir: run db/install-udr.sh BUILD_DIR"

admin_password=${VELARMO_ADMIN_PASSWORD:-}
if [ -z "$admin_password" ]; then
    admin_password=$(sed -n 's/^ADMIN_INITIAL_PASSWORD=//p' "$db_dir/defaults.env" | tail -n 1)
fi
[ -n "$admin_password" ] || fail "no initial password for admin (ADMIN_INITIAL_PASSWORD in defaults.env)"

created=false
cleanup() {
    local status=$?
    if [ $status -ne 0 ] && [ "$created" = true ]; then
        rm -f "$target"
        echo "create-database.sh: creation failed; $target removed" >&2
    fi
    exit $status
}
trap cleanup EXIT

connect_sql() {
    printf 'SET NAMES UTF8;\nCONNECT %s USER %s;\n' "$(sql_text "$target")" "'SYSDBA'"
}

# gfix: forced writes (a disk sync at every commit) are turned off while the
# schema is built, which makes creation several times faster, and back on
# at the end, as a restaurant's database needs them.
set_forced_writes() {
    gfix -write "$1" -user SYSDBA "$target" || fail "gfix -write $1 failed"
}

created=true
{
    printf 'SET NAMES UTF8;\nSET SQL DIALECT 3;\n'
    printf 'CREATE DATABASE %s USER %s PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;\n' \
        "$(sql_text "$target")" "'SYSDBA'"
} | run_isql || fail "the database file could not be created"
set_forced_writes async

{
    connect_sql
    cat "$db_dir/schema.sql" "$db_dir/initial.sql"
} | run_isql || fail "the schema or the initial rows could not be created"

{
    connect_sql
    printf 'EXECUTE PROCEDURE p_setPass(1, %s);\nCOMMIT;\n' "$(sql_text "$admin_password")"
} | run_isql quiet || fail "the admin's password could not be set (is the password module installed and loadable?)"

# VELARMO_SCHEMA_VERSION=1 stops at the first version (for tests of upgrades)
if [ "${VELARMO_SCHEMA_VERSION:-}" != 1 ]; then
    VELARMO_QUIET=1 "$db_dir/upgrade-database.sh" "$target" || fail "the schema could not be brought up to date"
fi

if [ "$demo" = true ]; then
    {
        connect_sql
        cat "$db_dir/demo.sql"
        # pictures: "table|key column|key value|file" per line of pictures.txt
        while IFS='|' read -r table column value file; do
            case "$table" in
            '' | '#'*) continue ;;
            articles | categories | config) ;;
            *) fail "pictures.txt: unknown table $table" ;;
            esac
            case "$column" in
            description | id) ;;
            *) fail "pictures.txt: unknown column $column" ;;
            esac
            picture="$db_dir/demo/pictures/$file"
            [ -f "$picture" ] || fail "picture $picture not found"
            column_name=image
            [ "$table" = config ] && column_name=logo
            printf "UPDATE %s SET %s = x'%s' WHERE %s = %s;\n" "$table" "$column_name" \
                "$(od -An -v -tx1 "$picture" | tr -d ' \n')" "$column" "$(sql_text "$value")"
        done <"$db_dir/demo/pictures.txt"
        printf 'COMMIT;\n'
    } | run_isql || fail "the demo data could not be loaded"
fi

set_forced_writes sync
echo "database created: $target"
