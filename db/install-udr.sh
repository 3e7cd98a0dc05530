#!/usr/bin/env bash
# Installs the database's UDR module (password hashing) where Firebird's UDR
# engine looks for it. Every database made by create-database.sh calls it, so
# the module must be installed on the database server before a database is
# created or used.
#   install-udr.sh BUILD_DIR   (BUILD_DIR: the CMake build folder)
# Nothing is done when the module there is the same as this build's, or when
# it is the Debian package's copy (its checksum is the one the package
# recorded): the package owns it then, and its module is the one used; a
# checkout's module is never put over it. The module is built without the
# checkout's folders in it, so checkouts of the same sources build the same
# file and do not install it over each other.
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: install-udr.sh BUILD_DIR" >&2
    exit 2
fi
module=$1/db/libvelarmo_udr.so
target_dir=${VELARMO_UDR_DIR:-/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/udr}
target=$target_dir/libvelarmo_udr.so
if [ ! -f "$module" ]; then
    echo "install-udr.sh: $module not found: build the target velarmo_udr first" >&2
    exit 1
fi
# the same module installed already: nothing to do, no password asked
if cmp -s "$module" "$target"; then
    exit 0
fi
# the package's copy: the checksum its postinst recorded
record=/var/lib/velarmo/udr-module.sha256
if [ -f "$record" ] && [ -f "$target" ] && [ "$(sha256sum <"$target")" = "$(cat "$record")" ]; then
    # the package's copy is stripped: told only when the code differs
    stripped=$(mktemp)
    if ! { strip -o "$stripped" "$module" 2>/dev/null && cmp -s "$stripped" "$target"; }; then
        echo "install-udr.sh: the installed package's password module is used, not this build's, which differs" >&2
    fi
    rm -f "$stripped"
    exit 0
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "install-udr.sh: installing the module needs root and sudo is not installed. As root run:" >&2
        echo "    su -c 'bash $0 $1'" >&2
        exit 1
    fi
    as_root=(sudo)
fi
"${as_root[@]}" mkdir -p "$target_dir"
# a new file renamed over the old one: a server that has the old module
# loaded keeps running on it until it restarts
"${as_root[@]}" install -m 0644 "$module" "$target_dir/.libvelarmo_udr.so.new"
"${as_root[@]}" mv -f "$target_dir/.libvelarmo_udr.so.new" "$target"
echo "installed $target"
