#!/usr/bin/env bash
# Builds the Debian package from the built tree and checks it: lintian finds
# no error and no warning; its files (every database script, the backup's
# units pointing at the package's paths, the icons, the manual page, the
# licence and the changelog); its dependencies and version; the hardening of
# its binaries; its maintainer scripts, run into a scratch root, copy the
# password module without replacing one that is there and leave every
# database and backup alone; a valid menu entry and AppStream data;
# libraries that resolve; --help and --version without a display; and the
# packaged program's first start (the demo database and data.ini made in
# the user's data folder by the packaged scripts).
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

# lintian: no error and no warning (its informational notes are shown)
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
if ! lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log" >&2
    fail "lintian found errors or warnings"
fi
cat "$scratch/lintian.log"

# files
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/files"
udr=/usr/lib/velarmo/libvelarmo_udr.so
firebird_udr=/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/udr/libvelarmo_udr.so
for f in /usr/bin/velarmo "$udr" \
    /usr/share/applications/velarmo.desktop \
    /usr/share/icons/hicolor/scalable/apps/velarmo.svg \
    /usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/velarmo.png \
    /usr/share/metainfo/mx.velarmo.Velarmo.metainfo.xml \
    /usr/share/man/man1/velarmo.1.gz \
    /usr/share/doc/velarmo/{copyright,changelog.gz,examples/backup.env.example} \
    /usr/share/velarmo/db/{firebird-env.sh,isql.sh,grants.sh} \
    /usr/share/velarmo/db/{defaults.env,schema.sql,initial.sql,demo.sql,demo/pictures.txt} \
    /usr/share/velarmo/scripts/add-pdf-printer.sh \
    /lib/systemd/system/velarmo-backup.{service,timer} \
    /usr/lib/sysusers.d/velarmo.conf /usr/lib/tmpfiles.d/velarmo.conf; do
    grep -qxF "$f" "$scratch/files" || fail "$f is not in the package"
done
grep -qF "$firebird_udr" "$scratch/files" && fail "the package ships a file in Firebird's plugin folder"
# every upgrade step, demo picture and script of the source tree's db/ but
# the checkout's own module installer
source_db=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../db" && pwd)
for f in "$source_db"/upgrades/*.sql "$source_db"/demo/pictures/* "$source_db"/*.sh; do
    rel=${f#"$source_db"/}
    [ "$rel" != install-udr.sh ] || continue
    grep -qxF "/usr/share/velarmo/db/$rel" "$scratch/files" || fail "db/$rel is not in the package"
done

# version: what the build says, above the packages built before it had one
# from the history (1.0)
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version"
dpkg --compare-versions "$version" gt 1.0 || fail "version $version does not upgrade 1.0"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[a-z0-9.-]+\.[a-z]+\>$ ]] && [[ $maintainer != *localhost* ]] ||
    fail "the maintainer's address looks made up: $maintainer"

# dependencies
field() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/ *(.*//'; }
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "not an amd64 package"
for p in firebird3.0-utils firebird3.0-server-core libfbclient2 qt6-qpa-plugins libqt6widgets6 cups-client fonts-open-sans; do
    field Depends | grep -qxF "$p" || fail "Depends lacks $p: $(dpkg-deb -f "$deb" Depends)"
done
for p in firebird3.0-server cups printer-driver-cups-pdf; do
    field Recommends | grep -qxF "$p" || fail "Recommends lacks $p"
done

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root

# the daily backup's unit runs the package's scripts, and the example of its
# settings names the unit's defaults
unit=$root/lib/systemd/system/velarmo-backup.service
unit_db_dir=$(sed -n 's/^Environment=.*VELARMO_DB_DIR=\([^ ]*\).*/\1/p' "$unit")
for script in backup-database.sh refresh-statistics.sh; do
    [ -x "$root$unit_db_dir/$script" ] || fail "the backup unit's VELARMO_DB_DIR ($unit_db_dir) has no $script"
done
unit_backup_dir=$(sed -n 's/^Environment=.*VELARMO_BACKUP_DIR=\([^ ]*\).*/\1/p' "$unit")
grep -qxF "ReadWritePaths=$unit_backup_dir" "$unit" || fail "the backup unit may not write its folder $unit_backup_dir"
grep -q "^d $unit_backup_dir 0700 velarmo-backup " "$root/usr/lib/tmpfiles.d/velarmo.conf" ||
    fail "tmpfiles.d does not make $unit_backup_dir"
example=$root/usr/share/doc/velarmo/examples/backup.env.example
grep -qxF "#VELARMO_DB_DIR=$unit_db_dir" "$example" && grep -qxF "#VELARMO_BACKUP_DIR=$unit_backup_dir" "$example" ||
    fail "backup.env.example does not name the unit's defaults"
if command -v systemd-analyze >/dev/null; then
    exposure=$(systemd-analyze security --offline=true --root="$root" velarmo-backup.service 2>/dev/null |
        sed -n 's/.*Overall exposure level for velarmo-backup.service: \([0-9.]*\).*/\1/p')
    [ -n "$exposure" ] && awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' ||
        fail "the backup service's exposure is ${exposure:-unknown}, more than 2.0"
fi

# hardening of the binaries: position-independent, relocations read-only
# and bound at start; every source compiled with fortified libc calls (the
# binaries show it only where they make such a call, and they make none)
for binary in "$root/usr/bin/velarmo" "$root$udr"; do
    name=$(basename "$binary")
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "$name: no relro"
    readelf -dW "$binary" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "$name: not bound at start (bindnow)"
done
readelf -hW "$root/usr/bin/velarmo" | grep -q 'Type:.*DYN' && readelf -dW "$root/usr/bin/velarmo" | grep -q 'FLAGS_1.*PIE' ||
    fail "velarmo is not a position-independent executable"
unfortified=$(grep '"command"' "$build/compile_commands.json" | grep -v -- '-D_FORTIFY_SOURCE=2' | grep -c . || true)
[ "$unfortified" -eq 0 ] || fail "$unfortified sources compiled without _FORTIFY_SOURCE=2"

# The maintainer scripts, run into the scratch root (DPKG_ROOT) as dpkg runs
# them: installing copies the package's password module into Firebird's
# folder (the engine loads no link), or leaves a module that is there already
# (a checkout's); a new version replaces the package's copy; it makes the
# backup's account and folder; removing and purging take the copy away and
# leave every database, backup and setting.
dpkg-deb -e "$deb" "$scratch/control"
[ ! -e "$scratch/control/preinst" ] || fail "the package has a preinst script"
maint() { DPKG_ROOT=$root sh -e "$scratch/control/$1" "${@:2}" 2>>"$scratch/maint.log" || fail "$1 $2 failed"; }
mkdir -p "$root/srv/velarmo" "$root/etc/velarmo" "$root/var/backups/velarmo"
echo database >"$root/srv/velarmo/restaurante.fdb"
echo backup >"$root/var/backups/velarmo/velarmo-2026-01-01.fbk"
echo 'ISC_PASSWORD=secret' >"$root/etc/velarmo/backup.env"
copy=$root$firebird_udr
maint postinst configure
[ -f "$copy" ] && [ ! -L "$copy" ] && cmp -s "$copy" "$root$udr" || fail "postinst did not copy the module"
if command -v systemd-sysusers >/dev/null && command -v systemd-tmpfiles >/dev/null; then
    uid=$(awk -F: '$1 == "velarmo-backup" { print $3 }' "$root/etc/passwd")
    [ -n "$uid" ] || fail "postinst did not make the account velarmo-backup"
    [ "$(stat -c %u:%a "$root/var/backups/velarmo")" = "$uid:700" ] ||
        fail "the backups' folder is not velarmo-backup's alone: $(stat -c %u:%a "$root/var/backups/velarmo")"
fi
# an upgrade brings another module: it replaces the package's copy
cp "$root$udr" "$scratch/module.so"
echo "the next version's module" >"$root$udr"
maint postinst configure "$version"
cmp -s "$copy" "$root$udr" || fail "an upgrade did not replace the package's copy of the module"
maint prerm remove
maint postrm remove
[ ! -e "$copy" ] || fail "postrm remove left the package's copy of the module"
# a checkout's module is there before the package
mkdir -p "$(dirname "$copy")"
echo "checkout's module" >"$copy"
maint postinst configure
[ "$(cat "$copy")" = "checkout's module" ] || fail "postinst replaced a module that was there"
maint postrm remove
maint postrm purge
[ "$(cat "$copy" 2>/dev/null)" = "checkout's module" ] || fail "postrm removed a module that is not the package's"
[ "$(cat "$root/srv/velarmo/restaurante.fdb")" = database ] &&
    [ "$(cat "$root/var/backups/velarmo/velarmo-2026-01-01.fbk")" = backup ] &&
    [ -f "$root/etc/velarmo/backup.env" ] || fail "purging touched a database, a backup or the backup's settings"
rm -f "$copy"
cp "$scratch/module.so" "$root$udr"

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/mx.velarmo.Velarmo.metainfo.xml" >"$scratch/appstream.log" 2>&1 || {
        cat "$scratch/appstream.log" >&2
        fail "the AppStream data is not valid"
    }
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/velarmo.desktop" || fail "the menu entry is not valid"
fi
for binary in "$root/usr/bin/velarmo" "$root$udr"; do
    if ldd "$binary" | grep -q 'not found'; then
        ldd "$binary" >&2
        fail "$(basename "$binary"): libraries not found"
    fi
done

# --help and --version answer without a display, and no window opens; an
# option that is not the program's is an error
help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/velarmo" --help) ||
    fail "velarmo --help failed"
grep -q -- '--version' <<<"$help" && grep -q 'data.ini' <<<"$help" || fail "velarmo --help: $help"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/velarmo" --version | head -n 1)" = "velarmo $version" ] ||
    fail "velarmo --version does not say $version"
status=0
QT_QPA_PLATFORM=offscreen "$root/usr/bin/velarmo" --no-such-option >/dev/null 2>"$scratch/option.log" || status=$?
[ "$status" -eq 2 ] && grep -q 'no-such-option' "$scratch/option.log" ||
    fail "an unknown option ended with status $status: $(cat "$scratch/option.log")"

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
