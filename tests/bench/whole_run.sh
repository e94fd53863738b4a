#!/usr/bin/env bash
# Times whole runs of the program on generated data files and reports, for
# each size, the median over RUNS runs of the wall time, of the CPU time
# (user + system) and of the peak memory, as /usr/bin/time -v measures them.
#
# usage: tests/bench/whole_run.sh [PROGRAM] [RUNS] [FORMS] [SIZES] [DESIGNS]
#   PROGRAM defaults to build/talvero4a_gr, RUNS to 5. FORMS names the forms
#   of the data file to time: "comma" (the default), "semicolon" (the same
#   table as a spreadsheet with Greek regional settings saves it: semicolons
#   and decimal commas), "empty" (the comma file with 1 % of its values left
#   empty), or several, as in "comma semicolon": each run then times every
#   form in turn, so that they share the machine's load alike.
#   SIZES lists the files' sites and variables, default "1500x499 2000x499".
#   DESIGNS, as in "2x2 4x5", times files of those designs (samples x
#   analyses a site) instead, each form of each size, run from the command
#   line without the bootstrap (--resamples 0), and adds the CPU time per
#   value (sites x samples x analyses x variables) in microseconds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-build/talvero4a_gr}")
runs=${2:-5}
forms=${3:-comma}
sizes=${4:-1500x499 2000x499}
designs=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# One run of a data file, timed into time.txt: the dialogue, or the command
# line without the bootstrap in a design J K.
run_once() {
    local dir=$1 file=$2 design=$3
    if [ -z "$design" ]; then
        (cd "$dir" && printf '%s\n2\n95\n\n' "$file" |
            /usr/bin/time -v "$program" > /dev/null 2> "$work/time.txt")
    else
        # Two of two is the default (and a program before the options takes it).
        set -- ${design/x/ }
        local options=()
        [ "$design" = 2x2 ] || options=(--samples "$1" --analyses "$2")
        (cd "$dir" && /usr/bin/time -v "$program" "${options[@]}" --resamples 0 -o out "$file" \
            > /dev/null 2> "$work/time.txt")
    fi
}

for size in $sizes; do
    set -- ${size/x/ }
    sites=$1 variables=$2
    dir="$work/${sites}x$variables"
    mkdir -p "$dir"
    kinds=()
    for form in $forms; do
        for design in ${designs:-none}; do
            kind=$form${designs:+-$design}
            kinds+=("$kind")
            extra=()
            [ -n "$designs" ] && extra=(--design "$design")
            case $form in
                comma) python3 "$here/make_data.py" "$sites" "$variables" "$dir/$kind.csv" "${extra[@]}" ;;
                semicolon) python3 "$here/make_data.py" "$sites" "$variables" "$dir/$kind.csv" --semicolons "${extra[@]}" ;;
                empty) python3 "$here/make_data.py" "$sites" "$variables" "$dir/$kind.csv" --empty "${extra[@]}" ;;
                *) echo "unknown form: $form" >&2; exit 2 ;;
            esac
            : > "$work/$kind.wall"; : > "$work/$kind.cpu"; : > "$work/$kind.rss"
        done
    done
    for _ in $(seq "$runs"); do
        for kind in "${kinds[@]}"; do
            design=${kind#*-}
            [ "$design" = "$kind" ] && design=
            run_once "$dir" "$kind.csv" "$design"
            awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
                            for (k = 1; k <= n; ++k) s = s * 60 + t[k]; print s}' "$work/time.txt" >> "$work/$kind.wall"
            awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {print u + s}' "$work/time.txt" >> "$work/$kind.cpu"
            awk -F': ' '/Maximum resident set size/ {print $2 / 1024}' "$work/time.txt" >> "$work/$kind.rss"
        done
    done
    for kind in "${kinds[@]}"; do
        cpu=$(median < "$work/$kind.cpu")
        per_value=
        design=${kind#*-}
        if [ "$design" != "$kind" ]; then
            set -- ${design/x/ }
            per_value=$(awk -v c="$cpu" -v n=$((sites * $1 * $2 * variables)) \
                'BEGIN {printf ", %.4f us of CPU time a value", c * 1e6 / n}')
        fi
        printf '%s sites x %s variables, %s file (%s MB): wall %s s, CPU %s s%s, peak memory %s MB (median of %s runs)\n' \
            "$sites" "$variables" "$kind" "$(du -m "$dir/$kind.csv" | cut -f1)" \
            "$(median < "$work/$kind.wall")" "$cpu" "$per_value" "$(median < "$work/$kind.rss")" "$runs"
    done
done
