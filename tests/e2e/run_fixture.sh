#!/usr/bin/env bash
# Runs one end-to-end fixture as the cases test does and prints the results
# page it leaves (resultsX.html), to review before it becomes the fixture's
# golden page:
#
#   tests/e2e/run_fixture.sh FIXTURE [PROGRAM] > /tmp/page.html   # then look at it
#   tests/e2e/run_fixture.sh FIXTURE [PROGRAM] --keep              # prints the folder instead
#
# FIXTURE is a folder name under tests/e2e/fixtures; PROGRAM defaults to
# build/talvero4a_gr. With --keep the run's folder stays, with every file the
# run left, and its path is printed. A run that leaves no page prints
# nothing and exits 1. Once reviewed (opened in a browser, compared with the
# fixture's resultsX.txt), copy the page to expected/files/resultsX.html and
# add resultsX.html to expected/listing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixture="$here/fixtures/${1:?usage: run_fixture.sh FIXTURE [PROGRAM] [--keep]}"
program=$(realpath "${2:-build/talvero4a_gr}")
keep=${3:-}
[ "${2:-}" = --keep ] && { program=$(realpath build/talvero4a_gr); keep=--keep; }
work=$(mktemp -d)
[ "$keep" = --keep ] || trap 'rm -rf "$work"' EXIT
[ -d "$fixture/given" ] && cp -R "$fixture/given/." "$work/"
(cd "$work" && "$program" < "$fixture/console.in" > /dev/null 2>&1) || true
if [ "$keep" = --keep ]; then
    echo "$work"
elif [ -f "$work/resultsX.html" ]; then
    cat "$work/resultsX.html"
else
    exit 1
fi
