#!/usr/bin/env bash
# What the benchmarks need beyond the build: real photos no one here made (Debian's desktop
# backgrounds, large JPEGs) and the peers they are measured against.
set -euo pipefail
bash "$(dirname "$0")/../tools/setup.sh"
packages=(mate-backgrounds gnome-backgrounds libjpeg-turbo-progs ffmpeg)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
