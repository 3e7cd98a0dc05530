#!/usr/bin/env bash
# Builds the Debian package from the built tree and checks it: its files, its
# dependencies, no maintainer script that could touch users' data, a valid
# menu entry, libraries that resolve, and the packaged program's first start
# (the demo database and data.ini made in the user's data folder by the
# packaged scripts).
#   check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
deb=$build/velarmo_${version}_amd64.deb
scratch=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "check-package.sh: $*" >&2
    exit 1
}

rm -f "$deb"
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
}
[ -f "$deb" ] || fail "$deb was not made"

# files
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/files"
udr=/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/udr/libvelarmo_udr.so
for f in /usr/bin/velarmo "$udr" \
    /usr/share/applications/velarmo.desktop \
    /usr/share/icons/hicolor/scalable/apps/velarmo.svg \
    /usr/share/velarmo/db/{create-database.sh,upgrade-database.sh,refresh-statistics.sh,set-printers.sh,create-station-user.sh,firebird-env.sh,isql.sh,grants.sh} \
    /usr/share/velarmo/db/{defaults.env,schema.sql,initial.sql,demo.sql,demo/pictures.txt}; do
    grep -qxF "$f" "$scratch/files" || fail "$f is not in the package"
done
# every upgrade step and demo picture of the source tree
source_db=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../db" && pwd)
for f in "$source_db"/upgrades/*.sql "$source_db"/demo/pictures/*; do
    rel=${f#"$source_db"/}
    grep -qxF "/usr/share/velarmo/db/$rel" "$scratch/files" || fail "db/$rel is not in the package"
done

# dependencies
field() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/ *(.*//'; }
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "not an amd64 package"
for p in firebird3.0-utils libfbclient2 qt6-qpa-plugins libqt6widgets6 cups-client fonts-open-sans; do
    field Depends | grep -qxF "$p" || fail "Depends lacks $p: $(dpkg-deb -f "$deb" Depends)"
done
for p in firebird3.0-server cups printer-driver-cups-pdf; do
    field Recommends | grep -qxF "$p" || fail "Recommends lacks $p"
done

# no maintainer script: removing the package leaves every database alone
dpkg-deb -e "$deb" "$scratch/control"
for s in preinst postinst prerm postrm; do
    [ ! -e "$scratch/control/$s" ] || fail "the package has a $s script"
done

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/velarmo.desktop" || fail "the menu entry is not valid"
fi
for binary in "$root/usr/bin/velarmo" "$root$udr"; do
    if ldd "$binary" | grep -q 'not found'; then
        ldd "$binary" >&2
        fail "$(basename "$binary"): libraries not found"
    fi
done

# The packaged program started from a folder with no settings: the demo
# database and data.ini appear in the data folder, the program connects to it
# (data.ini saved again, as after every connection) and ends normally.
mkdir -p "$scratch/home" "$scratch/work"
data=$scratch/home/velarmo
(
    cd "$scratch/work"
    export XDG_DATA_HOME=$scratch/home QT_QPA_PLATFORM=offscreen VELARMO_PROCESSOR_ID=BFEBFBFF000906EA
    exec "$root/usr/bin/velarmo" >"$scratch/program.log" 2>&1
) &
program_pid=$!
first_ini=
for _ in $(seq 1 120); do
    if [ -z "$first_ini" ] && [ -f "$data/data.ini" ]; then
        first_ini=$(stat -c %i "$data/data.ini")
    fi
    if [ -n "$first_ini" ] && [ "$(stat -c %i "$data/data.ini")" != "$first_ini" ]; then
        break
    fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.5
done
if [ -z "$first_ini" ] || [ "$(stat -c %i "$data/data.ini")" = "$first_ini" ]; then
    cat "$scratch/program.log" >&2
    fail "the packaged program did not make its database and connect to it"
fi
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ ! -e "$scratch/work/data.ini" ] || fail "data.ini was written in the working directory"
printf '[DATABASE]\nserver=\nport=\npath=%s\n' "$data/database.fdb" | cmp -s - "$data/data.ini" ||
    fail "data.ini does not name $data/database.fdb: $(cat "$data/data.ini")"
# shellcheck source=../../db/firebird-env.sh
. "$root/usr/share/velarmo/db/firebird-env.sh"
count=$(printf 'SET HEADING OFF;\nSELECT COUNT(*) FROM stations WHERE code = %s;\nSELECT COUNT(*) FROM articles;\n' \
    "'5B6J6Z730009066I'" | isql-fb -q -user SYSDBA "$data/database.fdb" | tr -s ' \n' ' ')
[[ $count =~ ^\ ?1\ [1-9][0-9]*\ ?$ ]] || fail "the station or the demo articles are missing: $count"
echo "package checked: $deb"
