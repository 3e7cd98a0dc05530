#!/usr/bin/env bash
# Brings a Velarmo database up to the current schema version.
#   upgrade-database.sh DATABASE
# DATABASE is a file path (opened in-process) or host[/port]:path on a
# Firebird server (the account from ISC_USER and ISC_PASSWORD). Each step of
# upgrades/ is named NNN-what.sql, takes the schema from version NNN - 1 to
# NNN in one script and ends by storing NNN in schema_version; the steps above
# the stored version are applied in order. A database already up to date is
# left alone. The stations' account (grants.sh) gets its rights on every
# object after a step, or when it has none yet, and the indexes their
# statistics (refresh-statistics.sh). Stop the stations that use the database first.
set -euo pipefail

db_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=firebird-env.sh
. "$db_dir/firebird-env.sh"
# shellcheck source=isql.sh
. "$db_dir/isql.sh"
# shellcheck source=grants.sh
. "$db_dir/grants.sh"

fail() {
    echo "upgrade-database.sh: $*" >&2
    exit 1
}

[ $# -eq 1 ] && [ -n "$1" ] || {
    echo "usage: upgrade-database.sh DATABASE" >&2
    exit 2
}
target=$1
if [[ $target != *:* ]]; then
    [ -f "$target" ] || fail "$target does not exist"
    target=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")
fi

version=$(printf 'SET HEADING OFF;\nSELECT version FROM schema_version;\n' |
    isql_stdin -user "${ISC_USER:-SYSDBA}" "$target" 2>&1 | tr -d ' \n') || true
[[ $version =~ ^[0-9]+$ ]] || fail "cannot read the schema version of $target: $version"

applied=false
for step in "$db_dir"/upgrades/[0-9][0-9][0-9]-*.sql; do
    number=$((10#$(basename "$step" | cut -c1-3)))
    [ "$number" -gt "$version" ] || continue
    [ -n "${VELARMO_QUIET:-}" ] || echo "applying $(basename "$step")"
    {
        printf 'SET NAMES UTF8;\nCONNECT %s;\n' "$(sql_text "$target")"
        cat "$step"
    } | run_isql || fail "step $(basename "$step") failed; the database stays at version $version"
    version=$number
    applied=true
done
# the stations' account gets its rights on what the steps added, or once on a
# database made before it had any; an up-to-date database is left alone
user=$(station_user) || fail "no valid stations' account name"
if [ "$applied" = false ]; then
    rights=$(printf "SET HEADING OFF;\nSELECT COUNT(*) FROM rdb\$user_privileges WHERE rdb\$user = '%s';\n" "$user" |
        isql_stdin -user "${ISC_USER:-SYSDBA}" "$target" 2>&1 | tr -d ' \n') || true
    [[ $rights =~ ^[0-9]+$ ]] && [ "$rights" -gt 0 ] || applied=true
fi
if [ "$applied" = true ]; then
    {
        printf 'SET NAMES UTF8;\nCONNECT %s;\n' "$(sql_text "$target")"
        grants_sql
    } | run_isql || fail "the stations' account could not be given its rights"
    # the indexes made or filled by the steps get their selectivity
    VELARMO_QUIET=1 "$db_dir/refresh-statistics.sh" "$target" || fail "the index statistics could not be recomputed"
fi
[ -n "${VELARMO_QUIET:-}" ] || echo "$target: schema version $version"
