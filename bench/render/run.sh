#!/usr/bin/env bash
# The whole render as a person makes it: the real Frameloom on a private X server, pictures
# dropped on its list over XDND, the format and the encoder picked from its pop-ups and the
# fields typed with xdotool, "Create Movie" clicked, timed from the click until the finished
# movie is in place; beside it, in the same run, the ffmpeg command line doing the same job with
# the media kit's settings at quality 80 (the same size, every frame a key frame, the same
# encoder). Median of RUNS interleaved runs; peak memory is VmHWM for Frameloom, GNU time's
# maximum resident set for the peers.
#
#   J1  96 photos (the mate-backgrounds JPEGs, each six times) into 768 x 576 AVI, MPEG-4;
#       with djpeg decoding the same files whole and at the smallest DCT scale that still covers
#       the frame, the floors of a design that decodes every picture
#   J2  200 PNGs of 1920 x 1080 (ffmpeg's testsrc2) into 1280 x 720 MP4, H.264, both sides on
#       two cores (taskset -c 0,1)
#   J3  40 photos into a 480 x 360 animated GIF, beside ffmpeg's best GIF recipe (a palette per
#       frame: palettegen=stats_mode=single, paletteuse=new=1): time, size and mean PSNR of the
#       frames against each side's own stretched pictures
#   J4  10,000 small PNGs into 320 x 240 AVI, MPEG-4, in one drop, Frameloom's resident memory
#       sampled during the render: its growth from the 100th picture to the last (one run)
#   J5  2,000 photos (the same JPEGs in turn) into 1280 x 720 MP4, H.264, its memory sampled as
#       J4's; beside it the all-cores floor on the same files (one run)
#   J1 and J5 print the all-cores floor too: djpeg at the smallest DCT scale that still covers the
#   frame, one process per core (xargs -P); J1 runs once more with everything (Frameloom, its X
#   server, ffmpeg and the floor) on two cores (taskset -c 0,1).
#   and, during J1: the share of the render that the drawing into the window takes (the
#   application thread's time in the render loop's two drawings into the window, the preview of
#   each frame and the progress bar's update, from each call to its return, with perf's uprobes
#   on those calls alone: a uprobe's hit costs 3 to 14 us, and a probe on every drawing call
#   inside them would count 22 hits a frame), and screenshots of the progress bar taken as it
#   runs.
#
# Usage: bench/render/run.sh [RUNS [JOB...]]   (RUNS default 3; jobs J1 J2 J3 J4 J5 by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-3}
[ $# -gt 0 ] && shift
jobs=" ${*:-J1 J2 J3 J4 J5} "

bash bench/setup.sh
# shellcheck source=drive.sh
source bench/render/drive.sh
# What else loads the machine: its load at the start, printed with the figures.
load_at_start=$(uptime)
build_render_programs build/bench/render-build.log
frameloom=$root/build/bench/app/Frameloom
tools=$root/build/bench/bench/render
data=$root/build/bench/render-data   # pictures made once and kept
work=$(mktemp -d "${TMPDIR:-/tmp}/frameloom-render-XXXXXX")
probes=0 server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ "$probes" = 1 ] && perf probe -q -d 'frameloom_render:*' 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

# Runs a peer's command; sets $took (seconds, start-up included) and $peak_kb.
peer() {
  local start
  start=$(now_ns)
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/peer-errors" \
    || { cat "$work/peer-errors" >&2; return 1; }
  took=$(seconds_since "$start")
  peak_kb=$(tail -n 1 "$work/rss")
}

# djpeg's smallest DCT scale (1/2, 1/4, 1/8) that still gives at least width x height, for each
# photo; fills the associative array named.
best_scales() {  # array-name width height
  local -n into=$1
  local photo w h s
  for photo in "${photos[@]}"; do
    read -r w h < <(identify -format '%w %h\n' "$photo")
    into[$photo]=1/1
    for s in 2 4 8; do
      if (( (w + s - 1) / s >= $2 && (h + s - 1) / s >= $3 )); then into[$photo]=1/$s; fi
    done
  done
}
# The all-cores floor: every file decoded by djpeg at its scale, one process per core (as many
# as the command prefix leaves the process); sets $took.
floor_all_cores() {  # prefix-array-name scales-array-name files...
  local -n pin=$1 at=$2
  shift 2
  local start photo cores
  cores=$("${pin[@]}" nproc)
  for photo in "$@"; do printf '%s\n%s\n' "${at[$photo]}" "$photo"; done >"$work/floor-list"
  start=$(now_ns)
  "${pin[@]}" xargs -P "$cores" -n 2 -d '\n' sh -c 'djpeg -scale "$0" -bmp "$1" >/dev/null' \
    <"$work/floor-list"
  took=$(seconds_since "$start")
}

# Checks a movie with ffprobe: its codec, size and number of frames.
check_movie() {  # file codec width height frames
  local got
  got=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries \
    stream=codec_name,width,height,nb_read_packets -of csv=p=0 "$1")
  if [ "$got" != "$2,$3,$4,$5" ]; then
    echo "render: $1 is \"$got\", not \"$2,$3,$4,$5\"" >&2
    return 1
  fi
}

# Mean over the frames of each frame's PSNR (red, green and blue) against a reference movie.
mean_psnr() {  # movie reference
  ffmpeg -nostdin -loglevel error -i "$1" -i "$2" -lavfi \
    "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=$work/psnr.log" -f null -
  awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^psnr_avg:/) { split($i, v, ":"); s += v[2]; n++ } }
    END { printf "%.2f", s / n }' "$work/psnr.log"
}

table=$work/table
row() { printf '%-4s %-40s %9s %7s %8s %11s %s\n' "$@" >>"$table"; }
row job side seconds ratio peak_MB bytes notes

# The photos: Debian's desktop backgrounds, 1280 x 1024 to 5640 x 3172, used in turn.
mapfile -t photos < <(find /usr/share/backgrounds/mate -name '*.jpg' | sort)
[ ${#photos[@]} -gt 0 ] || { echo "render: no photos under /usr/share/backgrounds/mate" >&2; exit 1; }
# The same pictures as a numbered sequence for ffmpeg's image2 reader.
sequence() {  # folder count extension files...
  local folder=$1 count=$2 extension=$3
  shift 3
  local files=("$@")
  mkdir -p "$folder"
  for ((i = 0; i < count; i++)); do
    ln -sf "${files[$((i % ${#files[@]}))]}" "$folder/$(printf '%05d' "$i").$extension"
  done
}
no_pin=()
two_cores=(taskset -c 0,1)
# The media kit's colour tags, and its scaling, as ffmpeg options.
sd_colour=(-colorspace bt470bg -color_primaries bt709 -color_trc iec61966-2-1 -sws_flags bicubic)
hd_colour=(-colorspace bt709 -color_primaries bt709 -color_trc iec61966-2-1 -sws_flags bicubic)
# MPEG-4 at quality 0.8: quantiser 2 + 29 * 0.2^2; x264: crf 40 - 32 * 0.8, rounded.
mpeg4=(-c:v mpeg4 -q:v 3.16 -pix_fmt yuv420p -force_key_frames expr:1)
x264=(-c:v libx264 -preset veryfast -crf 14 -forced-idr 1 -pix_fmt yuv420p -force_key_frames expr:1)

# ---- J1 ------------------------------------------------------------------------------------
j1_shots() {  # click time: screenshots every half second until the movie is in place
  local n=0
  mkdir -p "$work/shots"
  until [ -e "$work/j1.avi" ] || ! kill -0 "$program" 2>/dev/null; do
    x import -window root "$work/shots/$n.png" 2>/dev/null || break
    echo "$(seconds_since "$1") $n" >>"$work/shots/times"
    n=$((n + 1))
    sleep 0.5
  done
}
bar_pixels() {  # the progress bar's blue pixels in a screenshot
  convert "$1" -crop "${kBarW}x${kBarH}+${kBarX}+${kBarY}" +repage txt:- | awk -F'[(),]' \
    'NR > 1 { r = $3; g = $4; b = $5; if (b > 150 && r < 120 && g > 60) n++ } END { print n + 0 }'
}
j1_probe() {  # click time: the render loop's drawing into the window, with uprobes
  perf record -q -e 'frameloom_render:*' -p "$program" -o "$work/probe.data" 2>/dev/null &
  local recorder=$!
  until [ -e "$work/j1.avi" ] || ! kill -0 "$program" 2>/dev/null; do sleep 0.01; done
  kill -INT "$recorder"
  wait "$recorder" || true
}
add_probes() {
  [ -w /sys/kernel/tracing/uprobe_events ] || mount -t tracefs nodev /sys/kernel/tracing \
    2>/dev/null || true
  # The preview's drawing of each frame (in J1 the only BView::DrawBitmap(bitmap, rect) of the
  # render: the placement draws into the frame with a source part) and the bar's update.
  local preview update
  preview=$(nm -C "$frameloom" | awk '/ BView::DrawBitmap\(BBitmap const\*, BRect\)$/ { print $1 }')
  update=$(nm -C "$frameloom" | awk '/ BStatusBar::Update\(float, char const\*, char const\*\)$/ { print $1 }')
  [ -n "$preview" ] && [ -n "$update" ] || return 1
  # Probes left by an earlier run would sit at the old build's addresses.
  perf probe -q -d 'frameloom_render:*' 2>/dev/null || true
  probes=1
  perf probe -q -x "$frameloom" -a "frameloom_render:begin=0x$preview" \
    -a "frameloom_render:end=0x$preview%return" -a "frameloom_render:update=0x$update" \
    -a "frameloom_render:updated=0x$update%return" 2>"$work/probe-errors"
}

if [[ $jobs == *" J1 "* ]]; then
  j1=()
  for ((i = 0; i < 96; i++)); do j1+=("${photos[$((i % ${#photos[@]}))]}"); done
  sequence "$work/j1" 96 jpg "${photos[@]}"
  declare -A scale=()
  best_scales scale 768 576
  ours=() ourPeak=() theirs=() theirPeak=() full=() scaled=() floor=()
  for _ in $(seq "$runs"); do
    render no_pin avi mpeg4 768 576 "$work/j1.avi" "" "${j1[@]}"
    check_movie "$work/j1.avi" mpeg4 768 576 96
    ours+=("$took") ourPeak+=("$peak_kb") ourBytes=$(stat -c %s "$work/j1.avi")
    peer ffmpeg -nostdin -y -framerate 25 -i "$work/j1/%05d.jpg" -vf scale=768:576 \
      "${mpeg4[@]}" "${sd_colour[@]}" -f avi "$work/j1-ffmpeg.avi"
    theirs+=("$took") theirPeak+=("$peak_kb") theirBytes=$(stat -c %s "$work/j1-ffmpeg.avi")
    start=$(now_ns)
    for photo in "${j1[@]}"; do djpeg -bmp "$photo" >/dev/null; done
    full+=("$(seconds_since "$start")")
    start=$(now_ns)
    for photo in "${j1[@]}"; do djpeg -scale "${scale[$photo]}" -bmp "$photo" >/dev/null; done
    scaled+=("$(seconds_since "$start")")
    floor_all_cores no_pin scale "${j1[@]}"
    floor+=("$took")
  done
  e=$(printf '%s\n' "${floor[@]}" | median)
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  c=$(printf '%s\n' "${full[@]}" | median)
  d=$(printf '%s\n' "${scaled[@]}" | median)
  row J1 "Frameloom" "$a" "$(ratio "$a" "$b")" "$(mb "$(printf '%s\n' "${ourPeak[@]}" | median)")" "$ourBytes" "to the all-cores floor: $(ratio "$a" "$e"), to djpeg full: $(ratio "$a" "$c"), to djpeg scaled: $(ratio "$a" "$d")"
  row J1 "ffmpeg (image2, scale, mpeg4)" "$b" 1.00 "$(mb "$(printf '%s\n' "${theirPeak[@]}" | median)")" "$theirBytes" ""
  row J1 "djpeg full size, one by one" "$c" "$(ratio "$c" "$b")" - - ""
  row J1 "djpeg at 1/2, 1/4, 1/8 >= 768x576" "$d" "$(ratio "$d" "$b")" - - ""
  row J1 "all-cores floor: that, xargs -P $(nproc)" "$e" "$(ratio "$e" "$b")" - - ""

  # The same on two cores: the X server moved onto them too, and back after.
  taskset -apc 0,1 "$server" >/dev/null
  ours=() ourPeak=() theirs=() floor=()
  for _ in $(seq "$runs"); do
    render two_cores avi mpeg4 768 576 "$work/j1.avi" "" "${j1[@]}"
    check_movie "$work/j1.avi" mpeg4 768 576 96
    ours+=("$took") ourPeak+=("$peak_kb")
    peer "${two_cores[@]}" ffmpeg -nostdin -y -framerate 25 -i "$work/j1/%05d.jpg" \
      -vf scale=768:576 "${mpeg4[@]}" "${sd_colour[@]}" -f avi "$work/j1-ffmpeg.avi"
    theirs+=("$took")
    floor_all_cores two_cores scale "${j1[@]}"
    floor+=("$took")
  done
  taskset -apc "0-$(($(nproc --all) - 1))" "$server" >/dev/null
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  e=$(printf '%s\n' "${floor[@]}" | median)
  row J1 "Frameloom, 2 cores" "$a" "$(ratio "$a" "$b")" "$(mb "$(printf '%s\n' "${ourPeak[@]}" | median)")" - "to the two-core floor: $(ratio "$a" "$e")"
  row J1 "ffmpeg, 2 cores" "$b" 1.00 - - ""
  row J1 "two-core floor: xargs -P 2" "$e" "$(ratio "$e" "$b")" - - ""

  # The window while it renders: screenshots, and the drawing's share with uprobes.
  render no_pin avi mpeg4 768 576 "$work/j1.avi" j1_shots "${j1[@]}"
  shots=""
  while read -r t n; do
    shots+=" ${t}s:$(bar_pixels "$work/shots/$n.png")"
  done <"$work/shots/times"
  rm -rf "$root/build/bench/render-shots"
  mkdir -p "$root/build/bench/render-shots"
  cp "$work/shots/"*.png "$root/build/bench/render-shots/" 2>/dev/null || true
  if add_probes; then
    render no_pin avi mpeg4 768 576 "$work/j1.avi" j1_probe "${j1[@]}"
    probed=$took
    drawing=$(perf script -i "$work/probe.data" -F tid,time,event 2>/dev/null | awk -v main="$program" '
      $1 != main { next }
      { t = $2 + 0; e = $3 }
      e ~ /:(begin|update):$/ { if (depth++ == 0) since = t }
      e ~ /:(end|updated)(__return)?:$/ { if (depth > 0 && --depth == 0) { sum += t - since; n++ } }
      END { printf "%.3f %d", sum, n }')
    read -r drawn draws <<<"$drawing"
    display_note="the render loop drew into the window $draws times (previews and bar updates) for ${drawn} s of a ${probed} s render: $(awk -v a="$drawn" -v b="$probed" 'BEGIN { printf "%.2f", 100 * a / b }') %"
  else
    display_note="not measured: perf probe could not place uprobes ($(head -c 200 "$work/probe-errors" 2>/dev/null))"
  fi
fi

# ---- J2 ------------------------------------------------------------------------------------
if [[ $jobs == *" J2 "* ]]; then
  if [ ! -s "$data/j2/00199.png" ]; then
    mkdir -p "$data/j2"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 \
      -frames:v 200 -start_number 0 "$data/j2/%05d.png"
  fi
  j2=("$data"/j2/*.png)
  ours=() ourPeak=() theirs=() theirPeak=()
  for _ in $(seq "$runs"); do
    render two_cores mp4 libx264 1280 720 "$work/j2.mp4" "" "${j2[@]}"
    check_movie "$work/j2.mp4" h264 1280 720 200
    ours+=("$took") ourPeak+=("$peak_kb") ourBytes=$(stat -c %s "$work/j2.mp4")
    peer "${two_cores[@]}" ffmpeg -nostdin -y -framerate 25 -i "$data/j2/%05d.png" \
      -vf scale=1280:720 "${x264[@]}" "${hd_colour[@]}" -f mp4 "$work/j2-ffmpeg.mp4"
    theirs+=("$took") theirPeak+=("$peak_kb") theirBytes=$(stat -c %s "$work/j2-ffmpeg.mp4")
  done
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  row J2 "Frameloom, 2 cores" "$a" "$(ratio "$a" "$b")" "$(mb "$(printf '%s\n' "${ourPeak[@]}" | median)")" "$ourBytes" ""
  row J2 "ffmpeg (image2, scale, libx264), 2 cores" "$b" 1.00 "$(mb "$(printf '%s\n' "${theirPeak[@]}" | median)")" "$theirBytes" ""
fi

# ---- J3 ------------------------------------------------------------------------------------
if [[ $jobs == *" J3 "* ]]; then
  j3=()
  for ((i = 0; i < 40; i++)); do j3+=("${photos[$((i % ${#photos[@]}))]}"); done
  sequence "$work/j3" 40 jpg "${photos[@]}"
  recipe="scale=480:360,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1"
  ours=() ourPeak=() theirs=() theirPeak=()
  for _ in $(seq "$runs"); do
    render no_pin gif gif 480 360 "$work/j3.gif" "" "${j3[@]}"
    check_movie "$work/j3.gif" gif 480 360 40
    ours+=("$took") ourPeak+=("$peak_kb") ourBytes=$(stat -c %s "$work/j3.gif")
    peer ffmpeg -nostdin -y -framerate 25 -i "$work/j3/%05d.jpg" -vf "$recipe" \
      -sws_flags bicubic "$work/j3-ffmpeg.gif"
    theirs+=("$took") theirPeak+=("$peak_kb") theirBytes=$(stat -c %s "$work/j3-ffmpeg.gif")
  done
  # Each side's stretched pictures, unquantized: Frameloom's through its window into a lossless
  # movie, ffmpeg's from the same scaling as its recipe.
  render no_pin avi huffyuv 480 360 "$work/j3-stretched.avi" "" "${j3[@]}"
  ffmpeg -nostdin -loglevel error -y -framerate 25 -i "$work/j3/%05d.jpg" -vf scale=480:360 \
    -sws_flags bicubic -c:v huffyuv -pix_fmt rgb24 "$work/j3-ffmpeg-stretched.avi"
  ourPsnr=$(mean_psnr "$work/j3.gif" "$work/j3-stretched.avi")
  theirPsnr=$(mean_psnr "$work/j3-ffmpeg.gif" "$work/j3-ffmpeg-stretched.avi")
  between=$(mean_psnr "$work/j3-stretched.avi" "$work/j3-ffmpeg-stretched.avi")
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  row J3 "Frameloom" "$a" "$(ratio "$a" "$b")" "$(mb "$(printf '%s\n' "${ourPeak[@]}" | median)")" "$ourBytes" "mean PSNR $ourPsnr dB, bytes $(ratio "$ourBytes" "$theirBytes") of ffmpeg's"
  row J3 "ffmpeg palettegen + paletteuse" "$b" 1.00 "$(mb "$(printf '%s\n' "${theirPeak[@]}" | median)")" "$theirBytes" "mean PSNR $theirPsnr dB (the two sides' stretched pictures differ by $between dB)"
fi

# ---- J4 ------------------------------------------------------------------------------------
# The size of the movie Frameloom is writing: a file without a name in $work (O_TMPFILE, seen
# through the program's descriptors as "$work/#INODE (deleted)"), or on file systems without
# those its hidden partial file.
movie_in_progress_size() {
  local fd target partial
  for fd in /proc/"$program"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    if [[ $target == "$work/#"* ]]; then
      stat -L -c %s "$fd" 2>/dev/null && return
    fi
  done
  partial=$(find "$work" -maxdepth 1 -name ".frameloom-partial.*$sampled_name" | head -n 1)
  if [ -n "$partial" ]; then stat -c %s "$partial" 2>/dev/null && return; fi
  echo 0
}
# The movie whose writing is sampled, by its name in $work.
sampled_name=j4.avi
j4_samples() {  # click time: Frameloom's resident memory and the size of the movie being written
  local size
  : >"$work/samples"
  until [ -e "$work/$sampled_name" ] || ! kill -0 "$program" 2>/dev/null; do
    size=$(movie_in_progress_size)
    echo "$(seconds_since "$1") $size $(status_kb "$program" VmRSS)" >>"$work/samples"
    # Often at first, to catch the 100th picture; then ten times a second.
    if awk -v t="$(seconds_since "$1")" 'BEGIN { exit !(t < 3) }'; then sleep 0.02; else sleep 0.1; fi
  done
}
# The picture a sample was taken at, from how much of the movie was written by then: the
# resident memory's growth from the 100th picture to the last. The pictures held ahead change
# from one moment to the next (by 20 MB within a second of J5), so each level is the median of
# the samples over a twentieth of the pictures (at least 100): from the first from the 100th
# picture on to the last one, and the highest between.
growth_from_samples() {  # final-bytes pictures
  awk -v final="$1" -v pictures="$2" '
    function median(k,   i, j, m, v, tmp) {
      m = count[k]
      for (i = 1; i <= m; i++) v[i] = rss[k, i]
      for (i = 2; i <= m; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) {
        tmp = v[j]; v[j] = v[j - 1]; v[j - 1] = tmp
      }
      return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
    }
    BEGIN { span = pictures / 20; if (span < 100) span = 100 }
    { n = $2 / final * pictures }
    n >= 100 {
      k = int((n - 100) / span); rss[k, ++count[k]] = $3
      if (!seen++) { t = $1; first = k }
      if (k > last) last = k
    }
    END {
      if (!seen) { print "not measured: no sample after the 100th picture"; exit }
      from = median(first); most = from; end = from
      for (k = first + 1; k <= last; k++) if (k in count) { m = median(k); if (m > most) most = m; end = m }
      printf "%.1f MB (most %.1f MB) from the 100th picture at %.1f s to the last (medians over %d pictures)",
        (end - from) / 1024, (most - from) / 1024, t, span }' "$work/samples"
}
if [[ $jobs == *" J4 "* ]]; then
  if [ ! -s "$data/j4/09999.png" ]; then
    mkdir -p "$data/j4"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=25 \
      -frames:v 10000 -start_number 0 "$data/j4/%05d.png"
  fi
  j4=("$data"/j4/*.png)
  render no_pin avi mpeg4 320 240 "$work/j4.avi" j4_samples "${j4[@]}"
  check_movie "$work/j4.avi" mpeg4 320 240 10000
  a=$took ourPeak=$peak_kb ourBytes=$(stat -c %s "$work/j4.avi")
  growth=$(growth_from_samples "$ourBytes" 10000)
  peer ffmpeg -nostdin -y -framerate 25 -i "$data/j4/%05d.png" -vf scale=320:240 \
    "${mpeg4[@]}" "${sd_colour[@]}" -f avi "$work/j4-ffmpeg.avi"
  b=$took
  row J4 "Frameloom (one run)" "$a" "$(ratio "$a" "$b")" "$(mb "$ourPeak")" "$ourBytes" "resident memory grew $growth"
  row J4 "ffmpeg (image2, scale, mpeg4)" "$b" 1.00 "$(mb "$peak_kb")" "$(stat -c %s "$work/j4-ffmpeg.avi")" ""
fi

# ---- J5 ------------------------------------------------------------------------------------
if [[ $jobs == *" J5 "* ]]; then
  j5=()
  for ((i = 0; i < 2000; i++)); do j5+=("${photos[$((i % ${#photos[@]}))]}"); done
  declare -A hdScale=()
  best_scales hdScale 1280 720
  sampled_name=j5.mp4
  render no_pin mp4 libx264 1280 720 "$work/j5.mp4" j4_samples "${j5[@]}"
  check_movie "$work/j5.mp4" h264 1280 720 2000
  a=$took ourPeak=$peak_kb ourBytes=$(stat -c %s "$work/j5.mp4")
  growth=$(growth_from_samples "$ourBytes" 2000)
  floor_all_cores no_pin hdScale "${j5[@]}"
  e=$took
  row J5 "Frameloom (one run)" "$a" "$(ratio "$a" "$e")" "$(mb "$ourPeak")" "$ourBytes" "ratio to the all-cores floor; resident memory grew $growth"
  row J5 "all-cores floor: djpeg >= 1280x720, -P $(nproc)" "$e" 1.00 - - ""
fi

echo "Frameloom $(git -C "$root" rev-parse --short HEAD) beside $(ffmpeg -version | head -n 1 | cut -d' ' -f1-3) and $(djpeg -version 2>&1 | head -n 1); $(nproc) cores; median of $runs runs (J4, J5: one)"
echo "pictures: J1, J3 and J5 the ${#photos[@]} JPEGs of /usr/share/backgrounds/mate in turn; J2 200 PNGs of 1920x1080 and J4 10,000 of 160x120, both ffmpeg's testsrc2"
echo "settings: quality 80, 25 frames a second, every frame a key frame; seconds from the click (Frameloom) or the start (the peers) to the finished file"
echo "load: at the start$load_at_start; at the end$(uptime)"
cat "$table"
echo "ffmpeg's side, the media kit's settings at quality 80 as options (Frameloom: its window's fields, the rest left as they start):"
echo "  J1: -framerate 25 -i PHOTOS -vf scale=768:576 ${mpeg4[*]} ${sd_colour[*]} -f avi"
echo "  J2: taskset -c 0,1, -framerate 25 -i PNGS -vf scale=1280:720 ${x264[*]} ${hd_colour[*]} -f mp4"
echo "  J3: -framerate 25 -i PHOTOS -vf scale=480:360,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1 -sws_flags bicubic"
echo "  J4: -framerate 25 -i PNGS -vf scale=320:240 ${mpeg4[*]} ${sd_colour[*]} -f avi"
echo "  floors: djpeg -scale S -bmp FILE >/dev/null for each file, S the smallest of 1/2, 1/4, 1/8 that still covers the frame, xargs -P CORES"
if [[ $jobs == *" J1 "* ]]; then
  echo "J1 window: $display_note"
  echo "J1 progress bar, blue pixels in screenshots (time after the click: pixels):$shots"
fi
