#!/usr/bin/env bash
# Measuring and drawing 10,000 file paths and redrawing a 100,000-entry list: Frameloom's
# BFont and Painter beside cairo's unshaped glyphs and uncached Pango, in one run. Optimised
# build of its own in build/bench. The argument, if any, names a digest file of the Latin
# paths' widths and pixels, for comparing two builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target text_bench >/dev/null
exec build/bench/bench/interface/text_bench "$@"
