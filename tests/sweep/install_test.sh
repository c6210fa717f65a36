#!/bin/bash
# cmake --install puts the program, its manual page and the example project
# in the conventional places under the prefix.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/kestrune"
test -f "$prefix/share/man/man1/kestrune.1"
test -f "$prefix/share/doc/kestrune/examples/Project01.dat"
"$prefix/bin/kestrune" --version | grep -q '^kestrune [0-9]'
echo "installed layout: ok"
