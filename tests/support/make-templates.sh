#!/usr/bin/env bash
# Creates the template databases the tests copy: plain.fdb (schema and initial
# rows) and demo.fdb (with the demo restaurant).
set -euo pipefail
db_dir=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
"$db_dir/create-database.sh" "$out/plain.fdb"
"$db_dir/create-database.sh" "$out/demo.fdb" --demo
echo "templates ready in $out"
