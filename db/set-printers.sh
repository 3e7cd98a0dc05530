#!/usr/bin/env bash
# Points stations' three printouts (account ticket, kitchen, bar) at one
# printer, with the DejaVu Sans font, until the station settings window does.
#   set-printers.sh DATABASE PRINTER [STATION]
# DATABASE as for upgrade-database.sh; PRINTER a CUPS queue name; STATION a
# station's name (default: every station). Stop the program first: an
# embedded database is open in one process at a time.
set -euo pipefail

db_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=firebird-env.sh
. "$db_dir/firebird-env.sh"
# shellcheck source=isql.sh
. "$db_dir/isql.sh"

[ $# -ge 2 ] && [ $# -le 3 ] && [ -n "$1" ] && [ -n "$2" ] || {
    echo "usage: set-printers.sh DATABASE PRINTER [STATION]" >&2
    exit 2
}
target=$1
if [[ $target != *:* ]]; then
    [ -f "$target" ] || { echo "set-printers.sh: $target does not exist" >&2; exit 1; }
    target=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")
fi
printer=$(sql_text "$2")
which="1 = 1"
[ $# -eq 3 ] && which="name = $(sql_text "$3")"

{
    printf 'SET NAMES UTF8;\nCONNECT %s;\n' "$(sql_text "$target")"
    printf "UPDATE stations SET ticket = %s, kitchen = %s, bar = %s, fontTicket = 'DejaVu Sans', fontKitchen = 'DejaVu Sans', fontBar = 'DejaVu Sans' WHERE %s;\nCOMMIT;\n" \
        "$printer" "$printer" "$printer" "$which"
} | run_isql || { echo "set-printers.sh: the stations could not be changed" >&2; exit 1; }
echo "$2 prints the tickets of $([ $# -eq 3 ] && echo "station $3" || echo "every station")"
