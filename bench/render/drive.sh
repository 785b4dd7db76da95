# Driving the real Frameloom from outside, as a person at a desktop would; sourced by run.sh and
# stop.sh from the top of the tree. Needs: $display (an X server without a window manager,
# start_xvfb), $frameloom, $tools (the folder of render_xdnd_source, render_close_window and
# render_menu_places), $work.

# Without a window manager the window's content is at its frame's place, (50, 50); the places
# of the controls are the window's layout.
readonly kLeft=50 kTop=50
readonly kListX=$((kLeft + 500)) kListY=$((kTop + 200))
readonly kWidthX=$((kLeft + 10 + 108 - 6)) kHeightX=$((kLeft + 10 + 221 - 6))
readonly kFieldsY=$((kTop + 289 + 90))
readonly kFileX=$((kLeft + 359 + 320 - 6)) kFileY=$((kTop + 289 + 30))
readonly kFormatX=$((kLeft + 10 + 150)) kFormatY=$((kTop + 289 + 30)) kCodecY=$((kTop + 289 + 60))
readonly kCreateX=$((kLeft + 359 + 245)) kCreateY=$((kTop + 289 + 84))
# The progress bar's well.
readonly kBarX=$((kLeft + 359 + 12)) kBarY=$((kTop + 289 + 68)) kBarW=146 kBarH=40

# The optimised Frameloom and the programs that drive it, in build/bench; the log's end shown
# and the script ended when the build fails.
build_render_programs() {  # log
  mkdir -p build/bench
  { cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_SANITIZE=OFF \
      -DFRAMELOOM_TESTS=OFF && cmake --build build/bench -j8 --target Frameloom \
      render_xdnd_source render_close_window render_menu_places; } >"$1" 2>&1 \
    || { tail -n 30 "$1" >&2; exit 1; }
}

# A private X server without a window manager; sets $server (its process) and $display.
start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null &
  server=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  display=:$(head -n 1 "$work/display")
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

x() { DISPLAY=$display "$@"; }

now_ns() { date +%s%N; }
seconds_since() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

click() { x xdotool mousemove "$1" "$2" click 1; }

# Replaces a field's text: a click in it, Control-A, the new text.
type_into() {
  click "$1" "$2"
  x xdotool key ctrl+a
  x xdotool type --delay 5 "$3"
}

# Opens a pop-up and picks its entry at place (from 0) with the keyboard.
choose() {
  local keys=(Home)
  for ((i = 0; i < $3; i++)); do keys+=(Down); done
  click "$1" "$2"
  sleep 0.3
  x xdotool key "${keys[@]}" Return
  sleep 0.3
}

# CPU ticks a process has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# Waits until the process has used no CPU for half a second: the window has taken in what was
# dropped and typed.
settle() {
  local before after
  before=$(cpu_ticks "$1")
  for _ in $(seq 600); do
    sleep 0.5
    after=$(cpu_ticks "$1")
    [ "$after" = "$before" ] && return 0
    before=$after
  done
  echo "render: Frameloom never went idle" >&2
  return 1
}

status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# Starts Frameloom (under the command prefix given, e.g. taskset) and waits for its window;
# sets $program.
start_frameloom() {
  mkdir -p "$work/home"
  HOME=$work/home DISPLAY=$display "$@" "$frameloom" 2>"$work/errors.txt" &
  program=$!
  for _ in $(seq 200); do
    x xwininfo -name Frameloom 2>/dev/null | grep -q IsViewable && return 0
    sleep 0.05
  done
  echo "render: Frameloom's window did not come up" >&2
  cat "$work/errors.txt" >&2
  return 1
}

# Drops files on the picture list, as one drop of every path, the way a file manager does. The
# list inserts each file of a drop at the drop's place, before the one inserted last: the paths
# are dropped in reverse so that the list holds them in the order given.
drop_files() {
  local reversed=()
  for ((i = $#; i > 0; i--)); do reversed+=("${!i}"); done
  for _ in $(seq 50); do
    x "$tools/render_xdnd_source" "$kListX" "$kListY" files "${reversed[@]}" 2>/dev/null \
      && return 0
    sleep 0.1
  done
  x "$tools/render_xdnd_source" "$kListX" "$kListY" files "${reversed[@]}"
}

# Picks the format and the encoder from the pop-ups, and types the size and the file name.
fill_in() {  # muxer encoder width height output
  local places
  places=($("$tools/render_menu_places" "$1" "$2"))
  choose "$kFormatX" "$kFormatY" "${places[0]}"
  choose "$kFormatX" "$kCodecY" "${places[1]}"
  type_into "$kWidthX" "$kFieldsY" "$3"
  type_into "$kHeightX" "$kFieldsY" "$4"
  type_into "$kFileX" "$kFileY" "$5"
}

# Clicks "Create Movie" and waits for the finished movie under its own name (the media kit
# writes a hidden file and renames it at the end); sets $took (seconds) and $peak_kb (VmHWM).
# A hook, when given, runs in the background during the render with the click's time.
create_movie() {  # output [hook]
  local start hook_pid=
  rm -f "$1"
  start=$(now_ns)
  click "$kCreateX" "$kCreateY"
  if [ -n "${2:-}" ]; then "$2" "$start" & hook_pid=$!; fi
  until [ -e "$1" ]; do
    kill -0 "$program" 2>/dev/null || { echo "render: Frameloom ended" >&2; return 1; }
    if (( $(now_ns) - start > 1800000000000 )); then
      echo "render: no $1 after half an hour" >&2
      kill -9 "$program"
      return 1
    fi
    sleep 0.01
  done
  took=$(seconds_since "$start")
  peak_kb=$(status_kb "$program" VmHWM)
  if [ -n "$hook_pid" ]; then wait "$hook_pid" || true; fi
}

# Presses the window's close button and waits for the program to end with status 0.
close_frameloom() {
  x "$tools/render_close_window" Frameloom
  local status=0
  for _ in $(seq 400); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$program" 2>/dev/null; then
    kill -9 "$program"
    echo "render: Frameloom did not close" >&2
  fi
  wait "$program" || status=$?
  if [ "$status" != 0 ] || grep -q '^ERROR:' "$work/errors.txt"; then
    echo "render: Frameloom ended with status $status" >&2
    cat "$work/errors.txt" >&2
    return 1
  fi
}

# One whole render through the window: start, drop, fill in, create, close.
render() {  # prefix-array-name muxer encoder width height output hook paths...
  local -n prefix=$1
  local muxer=$2 encoder=$3 width=$4 height=$5 output=$6 hook=$7
  shift 7
  start_frameloom "${prefix[@]}"
  drop_files "$@"
  # A long drop keeps the window busy for a while; what is typed meanwhile must not go astray.
  settle "$program"
  fill_in "$muxer" "$encoder" "$width" "$height" "$output"
  settle "$program"
  create_movie "$output" "$hook"
  close_frameloom
}
