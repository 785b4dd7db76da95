#!/usr/bin/env bash
# The picture-loading benchmark in one command: installs the photos and djpeg, builds an
# optimised program and prints GetBitmap beside djpeg on every JPEG under /usr/share/backgrounds
# (or the folders given).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash bench/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target translation_bench >/dev/null
exec build/bench/bench/translation/translation_bench "$@"
