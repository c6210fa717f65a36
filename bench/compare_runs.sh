#!/bin/bash
# Whole-process throughput, side by side in one hyperfine session: a
# reference build of kestrune (e.g. an older commit) against this build, on
# the example project with NREAL realisations and seed 1, answered through
# the dialogue, with one processor (taskset) and with every processor.
# Also checks that both builds write the same bytes.
#
#   bench/compare_runs.sh REFERENCE_BINARY NEW_BINARY [NREAL]
set -euo pipefail
reference=$(realpath "$1")
new=$(realpath "$2")
nreal=${3:-300000}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk -v n="$nreal" 'NR == 43 { print n; next } { print }' \
  "$here/examples/Project01.dat" > p.dat
printf '1\np.dat\nout.txt\n\n' > answers

"$reference" < answers > reference.out && cp out.txt reference.txt
"$new" < answers > new.out
cmp reference.out new.out && cmp reference.txt out.txt
echo "same bytes: console and report"

hyperfine --warmup 1 --runs "${RUNS:-7}" --export-markdown "${MARKDOWN:-/dev/null}" \
  -n "reference, 1 processor" "taskset -c 0 $reference < answers > /dev/null" \
  -n "new, 1 processor" "taskset -c 0 $new < answers > /dev/null" \
  -n "reference, all processors" "$reference < answers > /dev/null" \
  -n "new, all processors" "$new < answers > /dev/null"

for binary in reference new; do
  path=$reference
  [ $binary = new ] && path=$new
  kb=$(/usr/bin/time -f %M "$path" < answers 2>&1 > /dev/null | tail -1)
  echo "$binary: peak memory $kb KB, $((kb * 1024 / nreal)) bytes per realisation"
done
