#!/bin/sh
# pairsheet-match end to end on the three shapes of make_match_tables.py (100,000 x 100,000 rows,
# millions of pairs), beside the plain Aho-Corasick peer that writes the pair list: processor
# time of all processes (user + system, the server included) and the largest peak memory of any
# one process, from /usr/bin/time.
#
#   match_end_to_end.sh BIN_FOLDER WORK_FOLDER [SHAPE...]
#
# The window's "Starten" on the same tables (starten_bench) is shown beside them.
#
# BIN_FOLDER holds pairsheet-match, pairsheet-server, match_peer_aho_corasick and starten_bench
# (a Release build with -DPAIRSHEET_BUILD_BENCH=ON). The tables are made in WORK_FOLDER once; result files are
# removed after each run.
set -eu
bin=$1
work=$2
shift 2
shapes=${*:-short_keys tiny_alphabet umlauts}
here=$(dirname "$0")
[ -f "$work/umlauts/table2.csv" ] || python3 "$here/make_match_tables.py" "$work"

measure() {
    label=$1
    shift
    /usr/bin/time -f '%U %S %M' -o "$work/time.txt" "$@" > "$work/out.txt" 2> "$work/err.txt" ||
        { cat "$work/err.txt"; exit 1; }
    awk -v label="$label" '{ printf "%-34s %7.2f s CPU %8.0f MB peak\n", label, $1 + $2, $3 / 1024 }' \
        "$work/time.txt"
}

for shape in $shapes; do
    t1=$work/$shape/table1.csv
    t2=$work/$shape/table2.csv
    echo "$shape: $(cat "$work/$shape/table1.csv" | wc -l) x $(cat "$work/$shape/table2.csv" | wc -l) rows"
    measure "  peer, pair list" "$bin/match_peer_aho_corasick" "$t1" 1 "$t2" 2 "$work/pairs.txt"
    pairBytes=$(stat -c %s "$work/pairs.txt")
    rm -f "$work/pairs.txt"
    cat "$work/err.txt" | sed 's/^/    /'
    measure "  pairsheet-match, counts only" "$bin/pairsheet-match" "$t1" 1 "$t2" 2
    sed 's/^/    /' "$work/out.txt"
    # The tables are loaded first through pairsheet-server; only "Starten" and the paint count.
    echo "  window: $("$bin/starten_bench" "$t1" 1 "$t2" 2 2>/dev/null | tail -n 1)"
    measure "  pairsheet-match, .csv result" "$bin/pairsheet-match" "$t1" 1 "$t2" 2 "$work/result.csv"
    echo "    result $(stat -c %s "$work/result.csv") bytes, pair list $pairBytes bytes"
    measure "  cp of the result file" cp "$work/result.csv" "$work/copy.csv"
    rm -f "$work/result.csv" "$work/copy.csv"
done
