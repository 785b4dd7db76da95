#!/usr/bin/env bash
# Installs what is missing, builds Frameloom (optimised) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_TESTS=OFF -DFRAMELOOM_BENCH=OFF >/dev/null
cmake --build build/release --target Frameloom -j"$(nproc)"
exec build/release/app/Frameloom
