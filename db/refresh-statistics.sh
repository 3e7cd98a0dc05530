#!/usr/bin/env bash
# Recomputes the selectivity of every index of a Velarmo database.
#   refresh-statistics.sh DATABASE
# DATABASE is a file path (opened in-process) or host[/port]:path on a
# Firebird server (the account from ISC_USER and ISC_PASSWORD; SYSDBA, as the
# stations' account may not alter tables). Firebird computes an index's
# statistics when the index is made and never again by itself: a database
# that grew from empty keeps the figures of an empty one, and the optimizer
# choosing by them may walk a big table. upgrade-database.sh runs this after
# its steps and the daily backup service after each backup; the program's
# statements do not rely on it for their speed, it keeps the engine's other
# choices sound. The stations may keep working meanwhile.
set -euo pipefail

db_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=firebird-env.sh
. "$db_dir/firebird-env.sh"
# shellcheck source=isql.sh
. "$db_dir/isql.sh"

[ $# -eq 1 ] && [ -n "$1" ] || {
    echo "usage: refresh-statistics.sh DATABASE" >&2
    exit 2
}
target=$1
if [[ $target != *:* ]]; then
    [ -f "$target" ] || {
        echo "refresh-statistics.sh: $target does not exist" >&2
        exit 1
    }
fi

{
    printf 'SET NAMES UTF8;\nCONNECT %s;\n' "$(sql_text "$target")"
    cat <<'SQL'
SET TERM ^;
EXECUTE BLOCK AS
    DECLARE name VARCHAR(63);
BEGIN
    FOR SELECT TRIM(rdb$index_name) FROM rdb$indices
        WHERE COALESCE(rdb$system_flag, 0) = 0 AND COALESCE(rdb$index_inactive, 0) = 0 INTO name DO
        EXECUTE STATEMENT 'SET STATISTICS INDEX "' || name || '"';
END^
SET TERM ;^
COMMIT;
SQL
} | run_isql || {
    echo "refresh-statistics.sh: the index statistics of $target could not be recomputed" >&2
    exit 1
}
[ -n "${VELARMO_QUIET:-}" ] || echo "$target: index statistics recomputed"
