#!/usr/bin/env bash
# Sorting the picture list of 100,000 entries by name and by the date taken (100,000 photo files
# made for the run), reversing and undoing, each beside its goal and the peers (GNU sort -V,
# find's modification times). Optimised build of its own in build/bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup.sh >/dev/null
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target sort_bench >/dev/null
exec build/bench/bench/list/sort_bench "$@"
