#!/usr/bin/env bash
# Installs the database's UDR module (password hashing) where Firebird's UDR
# engine looks for it. Every database made by create-database.sh calls it, so
# the module must be installed on the database server before a database is
# created or used.
#   install-udr.sh BUILD_DIR   (BUILD_DIR: the CMake build folder)
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: install-udr.sh BUILD_DIR" >&2
    exit 2
fi
module=$1/db/libvelarmo_udr.so
target_dir=${VELARMO_UDR_DIR:-/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/udr}
if [ ! -f "$module" ]; then
    echo "install-udr.sh: $module not found: build the target velarmo_udr first" >&2
    exit 1
fi
# the same module installed already: nothing to do, no password asked
if cmp -s "$module" "$target_dir/libvelarmo_udr.so"; then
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
"${as_root[@]}" mv -f "$target_dir/.libvelarmo_udr.so.new" "$target_dir/libvelarmo_udr.so"
echo "installed $target_dir/libvelarmo_udr.so"
