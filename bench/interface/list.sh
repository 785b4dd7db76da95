#!/usr/bin/env bash
# A list of 100,000 paths in the program's scroll view on the in-memory screen: adding them, a
# full redraw, a page scroll, and deleting 10,000 selected entries the way the picture list does,
# each beside its goal. Optimised build of its own in build/bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup.sh >/dev/null
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target list_bench >/dev/null
exec build/bench/bench/interface/list_bench "$@"
