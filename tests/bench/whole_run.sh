#!/usr/bin/env bash
# Times whole runs of the program on generated data files and reports, for
# each size, the median over RUNS runs of the wall time, of the CPU time
# (user + system) and of the peak memory, as /usr/bin/time -v measures them.
#
# usage: tests/bench/whole_run.sh [PROGRAM] [RUNS]
#   PROGRAM defaults to build/talvero4a_gr, RUNS to 5.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-build/talvero4a_gr}")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

for size in "1500 499" "2000 499"; do
    set -- $size
    dir="$work/$1x$2"
    mkdir -p "$dir"
    python3 "$here/make_data.py" "$1" "$2" "$dir/data.csv"
    : > "$work/wall"; : > "$work/cpu"; : > "$work/rss"
    for _ in $(seq "$runs"); do
        (cd "$dir" && printf 'data.csv\n2\n95\n\n' |
            /usr/bin/time -v "$program" > /dev/null 2> "$work/time.txt")
        awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
                        for (k = 1; k <= n; ++k) s = s * 60 + t[k]; print s}' "$work/time.txt" >> "$work/wall"
        awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {print u + s}' "$work/time.txt" >> "$work/cpu"
        awk -F': ' '/Maximum resident set size/ {print $2 / 1024}' "$work/time.txt" >> "$work/rss"
    done
    printf '%s sites x %s variables (%s MB): wall %s s, CPU %s s, peak memory %s MB (median of %s runs)\n' \
        "$1" "$2" "$(du -m "$dir/data.csv" | cut -f1)" \
        "$(median < "$work/wall")" "$(median < "$work/cpu")" "$(median < "$work/rss")" "$runs"
done
