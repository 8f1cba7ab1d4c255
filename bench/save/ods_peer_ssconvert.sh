#!/bin/sh
# The peer for OdsSaveBench: gnumeric's ssconvert writing the same 1,000,000 x 12 texts as .ods.
# It has to read them from a CSV first (made by csv_peer_python.py), so its time includes that.
# Run: sh ods_peer_ssconvert.sh OUT.ods
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 "$here/csv_peer_python.py" "$tmp/in.csv" > /dev/null
/usr/bin/time -v ssconvert --import-type=Gnumeric_stf:stf_csvtab "$tmp/in.csv" "$1" 2>&1 |
    grep -E 'Elapsed|Maximum resident'
