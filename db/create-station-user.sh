#!/usr/bin/env bash
# Creates (or gives a new password to) the stations' account on the Firebird
# server that holds the database, and gives it its rights in the database.
#   create-station-user.sh HOST[/PORT]:PATH [CREDENTIALS_FILE]
# Run it with the server's SYSDBA account in ISC_USER and ISC_PASSWORD (the
# superuser is needed for this, for creating and upgrading the database and
# for backups; the stations never use it). The password is
# VELARMO_STATION_PASSWORD when set, else a new random one. It is written to
# CREDENTIALS_FILE (mode 0600, the stations' credentials file:
# ~/.config/velarmo/credentials) when one is given, and shown once otherwise.
set -euo pipefail

db_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=isql.sh
. "$db_dir/isql.sh"
# shellcheck source=grants.sh
. "$db_dir/grants.sh"

fail() {
    echo "create-station-user.sh: $*" >&2
    exit 1
}

[ $# -ge 1 ] && [ $# -le 2 ] && [[ $1 == *:* ]] || {
    echo "usage: create-station-user.sh HOST[/PORT]:PATH [CREDENTIALS_FILE]" >&2
    exit 2
}
target=$1
credentials=${2:-}
[ -n "${ISC_PASSWORD:-}" ] || fail "ISC_USER and ISC_PASSWORD must name the server's SYSDBA account"
command -v isql-fb >/dev/null || fail "isql-fb not found (Debian package firebird3.0-utils)"
user=$(station_user) || exit 1

password=${VELARMO_STATION_PASSWORD:-}
if [ -z "$password" ]; then
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=\n')
fi

{
    printf 'SET NAMES UTF8;\nCONNECT %s;\n' "$(sql_text "$target")"
    printf 'CREATE OR ALTER USER %s PASSWORD %s USING PLUGIN Srp;\nCOMMIT;\n' "$user" "$(sql_text "$password")"
} | run_isql quiet || fail "the account $user could not be created on the server of $target (is ISC_USER the server's SYSDBA?)"

{
    printf 'SET NAMES UTF8;\nCONNECT %s;\n' "$(sql_text "$target")"
    grants_sql
} | run_isql || fail "the account $user could not be given its rights in $target"

if [ -n "$credentials" ]; then
    mkdir -p "$(dirname "$credentials")"
    (
        umask 077
        printf 'user=%s\npassword=%s\n' "$user" "$password" >"$credentials.new"
    )
    mv -f "$credentials.new" "$credentials"
    echo "account $user ready; its credentials are in $credentials"
else
    echo "account $user ready. Each station's credentials file (~/.config/velarmo/credentials, chmod 600):"
    printf 'user=%s\npassword=%s\n' "$user" "$password"
fi
