#!/usr/bin/env bash
# How fast a render stops, as a person stops it: the real Frameloom on a private X server,
# rendering 200 PNGs of 1920 x 1080 (ffmpeg's testsrc2) into a 1280 x 720 MP4, H.264, over an
# older movie. Timed, RUNS times each:
#   frame    a whole render's time over its 200 frames: the time of one frame
#   escape   Escape pressed part way, until the movie is abandoned (the program holds no file
#            open in the output folder any more); the older movie must still be there, alone
#   close    the window's close button part way, until the program has ended (status 0)
# Beside them, in the same run, the ffmpeg command line on the same job, stopped by SIGINT (its
# Control-C) part way, until it has ended; it finishes the movie so far instead of dropping it.
# "Part way" is once the movie is being written and a quarter of a whole render's time more.
# Each time runs from the moment the key, the close or the signal has been sent, and is read by
# looking every few milliseconds.
#
# Usage: bench/render/stop.sh [RUNS]   (RUNS default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-3}

bash bench/setup.sh
# shellcheck source=drive.sh
source bench/render/drive.sh
build_render_programs build/bench/stop-build.log
frameloom=$root/build/bench/app/Frameloom
tools=$root/build/bench/bench/render
data=$root/build/bench/render-data   # pictures made once and kept, shared with run.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/frameloom-stop-XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb

ms_since() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.0f", (b - a) / 1e6 }'; }

if [ ! -s "$data/j2/00199.png" ]; then
  mkdir -p "$data/j2"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 \
    -frames:v 200 -start_number 0 "$data/j2/%05d.png"
fi
pictures=("$data"/j2/*.png)
out=$work/out
mkdir -p "$out"
movie=$out/movie.mp4
old="an older movie"

# Whether process $1 holds a file open in folder $2 (one process a look, a few milliseconds).
writes_into() {
  [ -n "$(find /proc/"$1"/fd -lname "$2/*" -print -quit 2>/dev/null)" ]
}

until_writing() {  # pid
  until writes_into "$1" "$out"; do
    kill -0 "$1" 2>/dev/null || { echo "stop: the render did not begin" >&2; return 1; }
    sleep 0.005
  done
}

check_old_movie() {
  [ "$(cat "$movie")" = "$old" ] && [ "$(ls -A "$out")" = movie.mp4 ] \
    || { echo "stop: the older movie was not left alone: $(ls -A "$out")" >&2; return 1; }
}

# A window with the pictures, ready to render over the older movie.
ready_window() {
  start_frameloom
  drop_files "${pictures[@]}"
  settle "$program"
  fill_in mp4 libx264 1280 720 "$movie"
  settle "$program"
}

frames=() escapes=() closes=() peers=()
x264=(-c:v libx264 -preset veryfast -crf 14 -forced-idr 1 -pix_fmt yuv420p -force_key_frames expr:1)
for ((run = 0; run < runs; run++)); do
  ready_window
  create_movie "$movie"
  whole=$took
  frames+=("$(awk -v t="$whole" 'BEGIN { printf "%.1f", t * 1000 / 200 }')")
  part=$(awk -v t="$whole" 'BEGIN { printf "%.3f", t / 4 }')

  echo "$old" >"$movie"
  click "$kCreateX" "$kCreateY"
  until_writing "$program"
  sleep "$part"
  x xdotool key Escape
  start=$(now_ns)
  while writes_into "$program" "$out"; do sleep 0.001; done
  escapes+=("$(ms_since "$start")")
  check_old_movie
  # The controls come back once the window has taken what waited in its queue.
  settle "$program"

  click "$kCreateX" "$kCreateY"
  until_writing "$program"
  sleep "$part"
  x "$tools/render_close_window" Frameloom
  start=$(now_ns)
  status=0
  wait "$program" || status=$?
  closes+=("$(ms_since "$start")")
  [ "$status" = 0 ] || { echo "stop: Frameloom ended with status $status" >&2; exit 1; }
  check_old_movie

  rm -f "$movie"
  ffmpeg -nostdin -loglevel error -y -framerate 25 -i "$data/j2/%05d.png" -vf scale=1280:720 \
    "${x264[@]}" -f mp4 "$movie" &
  peer=$!
  until_writing "$peer"
  sleep "$part"
  start=$(now_ns)
  kill -INT "$peer"
  wait "$peer" || true
  peers+=("$(ms_since "$start")")
done

printf '%-44s %8s\n' "what (median of $runs)" ms
printf '%-44s %8s\n' "Frameloom: one frame of a whole render" "$(printf '%s\n' "${frames[@]}" | median)"
printf '%-44s %8s\n' "Frameloom: Escape until the movie is dropped" "$(printf '%s\n' "${escapes[@]}" | median)"
printf '%-44s %8s\n' "Frameloom: close button until it has ended" "$(printf '%s\n' "${closes[@]}" | median)"
printf '%-44s %8s\n' "ffmpeg: SIGINT until it has ended" "$(printf '%s\n' "${peers[@]}" | median)"
