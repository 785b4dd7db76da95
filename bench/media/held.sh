#!/usr/bin/env bash
# Pictures held for several frames against one frame a picture: 96 real photos at 768 x 576,
# 25 frames a second, each written once as one frame and once held for 3 seconds (75 frames),
# through BitmapMovie, in MPEG-4 Part 2 AVI and H.264 MP4 (the goals: at most 1.5 x the bytes
# and 2 x the time of the one-frame movie), and in a few more pairs for the record. Prints the
# best time of RUNS, the bytes, and the held movie's over the one-frame movie's.
# Usage: bench/media/held.sh [RUNS]   (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-3}
bash bench/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_SANITIZE=OFF \
  -DFRAMELOOM_TESTS=OFF >/dev/null
cmake --build build/bench -j8 --target movie_bench >/dev/null
bench=build/bench/bench/media/movie_bench

work=$(mktemp -d /tmp/frameloom-held-XXXXXX)
trap 'rm -rf "$work"' EXIT
width=768 height=576 count=96 hold=75 quality=0.8

# 96 photos, each decoded and stretched once (not timed).
mapfile -t photos < <(find /usr/share/backgrounds -name '*.jpg' | sort)
[ ${#photos[@]} -gt 0 ] || { echo "no photos under /usr/share/backgrounds" >&2; exit 1; }
for i in $(seq 0 $((count - 1))); do
  ffmpeg -nostdin -hide_banner -loglevel error -i "${photos[$((i % ${#photos[@]}))]}" \
    -vf "scale=${width}:${height}" -frames:v 1 -pix_fmt bgr0 -f rawvideo - >>"$work/frames.raw"
done
echo "$(( ${#photos[@]} < count ? ${#photos[@]} : count )) different photos of ${#photos[@]} found"

best() { sort -g | head -n 1; }
printf '%-18s %10s %10s %7s %12s %12s %7s %9s\n' pair once_s held_s time once_bytes \
  held_bytes bytes held_dur
for pair in avi:mpeg4 mp4:libx264 avi:mjpeg matroska:libvpx-vp9 mov:libx264; do
  muxer=${pair%%:*} encoder=${pair#*:}
  out="$work/out.$muxer"
  once=() held=()
  for _ in $(seq "$runs"); do
    once+=("$("$bench" "$work/frames.raw" $width $height $count "$muxer" "$encoder" \
      $quality "$out" 1)")
    onceBytes=$(stat -c %s "$out")
    rm -f "$out"
    held+=("$("$bench" "$work/frames.raw" $width $height $count "$muxer" "$encoder" \
      $quality "$out" $hold)")
    heldBytes=$(stat -c %s "$out")
    # What a player reads: the seconds the held movie lasts.
    heldDuration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out")
    rm -f "$out"
  done
  a=$(printf '%s\n' "${once[@]}" | best)
  b=$(printf '%s\n' "${held[@]}" | best)
  printf '%-18s %10.3f %10.3f %7.2f %12d %12d %7.3f %9.2f\n' "$pair" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')" "$onceBytes" "$heldBytes" \
    "$(awk -v a="$onceBytes" -v b="$heldBytes" 'BEGIN { print b / a }')" "$heldDuration"
done
