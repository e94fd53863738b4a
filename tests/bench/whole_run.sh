#!/usr/bin/env bash
# Times whole runs of the program on generated data files and reports, for
# each size, the median over RUNS runs of the wall time, of the CPU time
# (user + system) and of the peak memory, as /usr/bin/time -v measures them.
#
# usage: tests/bench/whole_run.sh [PROGRAM] [RUNS] [FORMS] [SIZES]
#   PROGRAM defaults to build/talvero4a_gr, RUNS to 5. FORMS names the forms
#   of the data file to time: "comma" (the default), "semicolon" (the same
#   table as a spreadsheet with Greek regional settings saves it: semicolons
#   and decimal commas), "empty" (the comma file with 1 % of its values left
#   empty), or several, as in "comma semicolon": each run then times every
#   form in turn, so that they share the machine's load alike.
#   SIZES lists the files' sites and variables, default "1500x499 2000x499".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-build/talvero4a_gr}")
runs=${2:-5}
forms=${3:-comma}
sizes=${4:-1500x499 2000x499}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

for size in $sizes; do
    set -- ${size/x/ }
    dir="$work/$1x$2"
    mkdir -p "$dir"
    for form in $forms; do
        case $form in
            comma) python3 "$here/make_data.py" "$1" "$2" "$dir/$form.csv" ;;
            semicolon) python3 "$here/make_data.py" "$1" "$2" "$dir/$form.csv" --semicolons ;;
            empty) python3 "$here/make_data.py" "$1" "$2" "$dir/$form.csv" --empty ;;
            *) echo "unknown form: $form" >&2; exit 2 ;;
        esac
        : > "$work/$form.wall"; : > "$work/$form.cpu"; : > "$work/$form.rss"
    done
    for _ in $(seq "$runs"); do
        for form in $forms; do
            (cd "$dir" && printf '%s.csv\n2\n95\n\n' "$form" |
                /usr/bin/time -v "$program" > /dev/null 2> "$work/time.txt")
            awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
                            for (k = 1; k <= n; ++k) s = s * 60 + t[k]; print s}' "$work/time.txt" >> "$work/$form.wall"
            awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {print u + s}' "$work/time.txt" >> "$work/$form.cpu"
            awk -F': ' '/Maximum resident set size/ {print $2 / 1024}' "$work/time.txt" >> "$work/$form.rss"
        done
    done
    for form in $forms; do
        printf '%s sites x %s variables, %s file (%s MB): wall %s s, CPU %s s, peak memory %s MB (median of %s runs)\n' \
            "$1" "$2" "$form" "$(du -m "$dir/$form.csv" | cut -f1)" \
            "$(median < "$work/$form.wall")" "$(median < "$work/$form.cpu")" "$(median < "$work/$form.rss")" "$runs"
    done
done
