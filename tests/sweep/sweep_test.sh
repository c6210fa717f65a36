#!/bin/bash
# A small study as the README shows it: GNU parallel runs kestrune over two
# seeds and two project variants, each run writing its JSON, and every
# result names its own seed and project.
set -euo pipefail
kestrune=$1
examples=$2
if ! command -v parallel >/dev/null; then
  echo "SKIPPED: GNU parallel is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Two variants of the example project: 200 and 300 realisations.
for n in 200 300; do
  awk -v n="$n" 'NR == 43 { print n; next } { print }' \
    "$examples/Project01.dat" > "p$n.dat"
done
parallel --will-cite --halt now,fail=1 \
  "$kestrune" --quiet --seed {1} --json {2.}-{1}.json {2} \
  ::: 7 8 ::: p200.dat p300.dat
for seed in 7 8; do
  for n in 200 300; do
    python3 - "p$n-$seed.json" "$seed" "$n" <<'PY'
import json, sys
path, seed, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
result = json.load(open(path))
assert result["seed"] == seed, (path, result["seed"])
assert result["realisations"] == n, (path, result["realisations"])
assert result["project"] == "p%d.dat" % n, (path, result["project"])
assert 0.0 < result["rate_of_return"]["p50"]["value"] < 0.3, result["rate_of_return"]
PY
  done
done
# The same run again gives the same file.
"$kestrune" --quiet --seed 7 --json again.json p200.dat
cmp again.json p200-7.json
echo "sweep of 4 runs: ok"
