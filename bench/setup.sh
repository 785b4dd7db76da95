#!/usr/bin/env bash
# What the benchmarks need beyond the build: real photos no one here made (Debian's desktop
# backgrounds, large JPEGs); the peers (djpeg, ffmpeg) are in the project's own set-up.
set -euo pipefail
exec bash "$(dirname "$0")/../tools/setup.sh" mate-backgrounds gnome-backgrounds
