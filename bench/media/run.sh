#!/usr/bin/env bash
# Encodes the same 200 raw 768 x 576 frames (real photos, stretched to the frame as the program
# does) with the main encoders, through BitmapMovie and through the ffmpeg command line with the
# same encoder settings and every frame a key frame, and prints both times and their ratio.
# Usage: bench/media/run.sh [RUNS]   (best of RUNS, default 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
bash bench/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_SANITIZE=OFF \
  -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target movie_bench >/dev/null
bench=build/bench/bench/media/movie_bench

work=$(mktemp -d /tmp/frameloom-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
width=768 height=576 count=200 quality=0.8

# 20 frames from the first photos found (each decoded and stretched once, not timed); both
# sides use them in turn, ten times over.
mapfile -t photos < <(find /usr/share/backgrounds -name '*.jpg' | sort | head -n 20)
[ ${#photos[@]} -gt 0 ] || { echo "no photos under /usr/share/backgrounds" >&2; exit 1; }
for i in $(seq 0 19); do
  ffmpeg -nostdin -hide_banner -loglevel error -i "${photos[$((i % ${#photos[@]}))]}" \
    -vf "scale=${width}:${height}" -frames:v 1 -pix_fmt bgr0 -f rawvideo - >>"$work/frames.raw"
done

# The settings the media kit uses for each encoder at quality 0.8, as ffmpeg options.
declare -A cli=(
  [libx264]="-c:v libx264 -preset veryfast -crf 14 -b:v 0 -forced-idr 1 -pix_fmt yuv420p"
  [mpeg4]="-c:v mpeg4 -q:v 3.16 -pix_fmt yuv420p"
  [mjpeg]="-c:v mjpeg -q:v 3.16 -pix_fmt yuvj420p"
  [libvpx-vp9]="-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 -crf 37 -b:v 0 -g 250 -pix_fmt yuv420p"
)
declare -A muxer=([libx264]=avi [mpeg4]=avi [mjpeg]=avi [libvpx-vp9]=webm)
colour="-colorspace bt470bg -color_primaries bt709 -color_trc iec61966-2-1 -sws_flags bicubic"

best() { sort -g | head -n 1; }
# Seconds a whole command takes, start-up and reading the frames included, the same for both.
timed() {
  local start
  start=$(date +%s%N)
  "$@" >/dev/null || return
  awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}
printf '%-12s %12s %12s %7s %14s %14s\n' encoder frameloom_s ffmpeg_s ratio frameloom_bytes \
  ffmpeg_bytes
for encoder in libx264 mpeg4 mjpeg libvpx-vp9; do
  out="$work/out.${muxer[$encoder]}"
  ours=() theirs=()
  for _ in $(seq "$runs"); do
    ours+=("$(timed "$bench" "$work/frames.raw" $width $height $count "${muxer[$encoder]}" \
      "$encoder" $quality "$out")")
    ourBytes=$(stat -c %s "$out")
    rm -f "$out"
    # shellcheck disable=SC2086
    theirs+=("$(timed ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo \
      -pix_fmt bgr0 -s ${width}x${height} -r 25 -stream_loop 9 -i "$work/frames.raw" \
      -frames:v $count ${cli[$encoder]} $colour -force_key_frames 'expr:1' \
      -f "${muxer[$encoder]}" "$out")")
    theirBytes=$(stat -c %s "$out")
    rm -f "$out"
  done
  a=$(printf '%s\n' "${ours[@]}" | best)
  b=$(printf '%s\n' "${theirs[@]}" | best)
  # The sizes show that both sides encode alike.
  printf '%-12s %12.3f %12.3f %7.2f %14d %14d\n' "$encoder" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')" "$ourBytes" "$theirBytes"
done
