#!/usr/bin/env bash
# db/backup-database.sh and db/restore-database.sh on a copy of the demo
# template: the restored copy holds the same rows; a restore never goes over
# an existing file and leaves nothing half made; a failed backup leaves an
# earlier backup of that name as it was. And db/refresh-statistics.sh, which
# the daily backup service runs after each backup: an index's selectivity
# follows the rows added since it was computed.
#   backup-scripts.sh DB_DIR TEMPLATES_DIR
set -euo pipefail
db_dir=$1
templates=$2
# shellcheck source=../../db/firebird-env.sh
. "$db_dir/firebird-env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

fails() { ! "$@"; }

# key columns of the main tables, one line per table
rows_of() {
    printf "SET HEADING OFF;\nCONNECT '%s' USER 'SYSDBA';\n" "$1"
    cat <<'SQL'
SELECT COUNT(*), COALESCE(SUM(id), 0), LIST(description || price, ',') FROM (SELECT id, description, price FROM articles ORDER BY id);
SELECT COUNT(*), LIST(username || COALESCE(pass, ''), ',') FROM (SELECT u.username, p.pass FROM users u LEFT JOIN user_passwords p ON p.id_user = u.id ORDER BY u.id);
SELECT COUNT(*), LIST(description, ',') FROM (SELECT description FROM categories ORDER BY id);
SQL
}
fingerprint() { rows_of "$1" | isql-fb -q -ch UTF8; }

cp "$templates/demo.fdb" "$work/demo.fdb"
export ISC_USER=SYSDBA
unset ISC_PASSWORD

check "backup" "$db_dir/backup-database.sh" "$work/demo.fdb" "$work/demo.fbk"
check "backup not readable by others" test "$(stat -c %a "$work/demo.fbk")" = 600
check "restore into a new file" "$db_dir/restore-database.sh" "$work/demo.fbk" "$work/restored.fdb"
original=$(fingerprint "$work/demo.fdb")
check "the rows read" grep -q "Agua de horchata" <<<"$original"
check "the same rows" test "$original" = "$(fingerprint "$work/restored.fdb")"

echo "not a database" >"$work/existing.fdb"
check "restore over an existing file refused" fails "$db_dir/restore-database.sh" "$work/demo.fbk" "$work/existing.fdb"
check "the existing file untouched" test "$(cat "$work/existing.fdb")" = "not a database"

echo "not a backup" >"$work/junk.fbk"
check "restore of no backup fails" fails "$db_dir/restore-database.sh" "$work/junk.fbk" "$work/new.fdb"
check "nothing half made" test ! -e "$work/new.fdb"

cp "$work/demo.fbk" "$work/earlier.fbk"
check "backup of no database fails" fails "$db_dir/backup-database.sh" "$work/existing.fdb" "$work/demo.fbk"
check "the earlier backup kept" cmp -s "$work/demo.fbk" "$work/earlier.fbk"
check "no partial backup left" test ! -e "$work/demo.fbk.incompleto"

check "usage" fails "$db_dir/backup-database.sh" "$work/demo.fdb"

# the unique index of the void reasons: 1 / the reasons counted when it was computed
selectivity() {
    printf "SET HEADING OFF;\nCONNECT '%s' USER 'SYSDBA';\nSELECT CAST(1 / rdb\$statistics AS INTEGER) FROM rdb\$indices WHERE rdb\$index_name = 'UQ_VOID_REASONS_DESCRIPTION';\n" "$1" |
        isql-fb -q | tr -d ' \n'
}
before=$(selectivity "$work/demo.fdb")
{
    printf "CONNECT '%s' USER 'SYSDBA';\n" "$work/demo.fdb"
    for i in $(seq 1 40); do printf "INSERT INTO void_reasons (description) VALUES ('motivo %s');\n" "$i"; done
    printf "COMMIT;\n"
} | isql-fb -q
check "statistics as computed before the rows" test "$(selectivity "$work/demo.fdb")" = "$before"
check "statistics recomputed" "$db_dir/refresh-statistics.sh" "$work/demo.fdb"
check "statistics of the rows there now" test "$(selectivity "$work/demo.fdb")" = "$((before + 40))"
check "statistics of no database fail" fails "$db_dir/refresh-statistics.sh" "$work/none.fdb"
[ "$failures" -eq 0 ]
