#!/usr/bin/env bash
# What each placement of a picture in the frame costs: 20 real photos read and drawn into a
# 768 x 576 frame, per placement, beside stretching in the same run.
# Usage: bench/app/placement.sh [RUNS]   (best of RUNS, default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
bash bench/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_SANITIZE=OFF \
  -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target placement_bench >/dev/null
mapfile -t photos < <(find /usr/share/backgrounds -name '*.jpg' | sort | head -n 20)
[ ${#photos[@]} -gt 0 ] || { echo "no photos under /usr/share/backgrounds" >&2; exit 1; }
build/bench/bench/app/placement_bench "${1:-3}" "${photos[@]}"
