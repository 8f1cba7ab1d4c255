#!/bin/sh
# Makes the gnumeric case: ssconvert turns a small CSV into .ods with typed values, formulas and
# their error results, a date, a time and a boolean, as gnumeric writes them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/ssconvert-typed-values"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'Zahl,Formel,Text,Datum\n1.5,=1/0,abc,2024-02-01\n2,=NA(),"  zwei",2024-02-01 13:30\n3,=A2*2,TRUE,12:30:00\n' > "$tmp/werte.csv"
LC_ALL=C ssconvert "$tmp/werte.csv" "$here/ssconvert-typed-values/input.ods"
printf '4x4\nt:Zahl|t:Formel|t:Text|t:Datum\nn:1.5|e:#DIV/0!|t:abc|d:45323\nn:2|e:#N/A|t:  zwei|d:45323.5625\nn:3|n:3|b:1|d:0.520833333333333\n' \
    > "$here/ssconvert-typed-values/expected.txt"
