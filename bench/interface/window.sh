#!/usr/bin/env bash
# The window's cost outside the pictures: what a render draws into it for each frame (the frame
# shrunk into the preview, the progress bar counted on) on the in-memory screen, on the threads the
# scaler picks and on one (a render's workers are busy reading); and how often the real program,
# idle on a private X server, wakes up (voluntary context switches of all its threads in 5 s).
# Optimised build of its own in build/bench.
# Usage: bench/interface/window.sh [RUNS]   (frames drawn 96 x RUNS, default 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
bash bench/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_SANITIZE=OFF \
  -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target window_draw_bench Frameloom >/dev/null
photo=$(find /usr/share/backgrounds -name '*.jpg' | sort | head -n 1)
[ -n "$photo" ] || { echo "no photos under /usr/share/backgrounds" >&2; exit 1; }
build/bench/bench/interface/window_draw_bench "$photo" "${1:-10}"
build/bench/bench/interface/window_draw_bench "$photo" "${1:-10}" 1

work=$(mktemp -d "${TMPDIR:-/tmp}/frameloom-window-XXXXXX")
server= program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
HOME=$work DISPLAY=:$(head -n 1 "$work/display") build/bench/app/Frameloom >/dev/null 2>&1 &
program=$!
switches() {
  local total=0 one status
  for status in /proc/"$program"/task/*/status; do
    one=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$status" 2>/dev/null || echo 0)
    total=$((total + ${one:-0}))
  done
  echo "$total"
}
sleep 3  # started and shown
before=$(switches)
sleep 5
after=$(switches)
echo "idle on an X server: $((after - before)) wake-ups in 5 s"
