#!/usr/bin/env bash
# The picture path of a render in one command: installs the photos, ffmpeg and djpeg, builds an
# optimised program and prints Frameloom's reading, drawing and encoding of 96 real photos into a
# 768 x 576 MPEG-4 movie beside the ffmpeg command line and djpeg on the same files.
# Usage: bench/pictures/run.sh [--rounds N] [--repeat R] [FOLDER...]
set -euo pipefail
cd "$(dirname "$0")/../.."
bash bench/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_SANITIZE=OFF \
  -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target pictures_bench >/dev/null
exec build/bench/bench/pictures/pictures_bench "$@"
