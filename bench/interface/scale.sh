#!/usr/bin/env bash
# Scaling a 5640 x 3172 photo into 768 x 576: Frameloom's DrawBitmap beside libswscale's
# bicubic scaler, times and quality, in one run. Optimised build of its own in build/bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash bench/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target scale_bench >/dev/null
photo=$(find /usr/share/backgrounds -name '*5640x3172*.jpg' | head -n 1)
exec build/bench/bench/interface/scale_bench "$photo" "${1:-/tmp/frameloom-scale-bench}"
