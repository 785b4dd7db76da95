#!/usr/bin/env bash
# Installs, from Debian 12's packages, whatever Frameloom needs to build, run and test that this
# machine does not have yet. Quiet and quick when everything is already there. Further package
# names given as arguments are installed too (the benchmarks' set-up uses this).
set -euo pipefail

packages=(
  # build
  cmake g++ pkg-config make
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev
  # storage kit: file types from content
  libmagic-dev
  # display and drawing
  libsdl2-dev libx11-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core
  # text shaped by Pango, and fonts for the scripts DejaVu lacks: Noto for Devanagari, Thai and
  # the other scripts of the world, Noto CJK for Chinese, Japanese and Korean, Noto Color Emoji
  libpango1.0-dev fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  # pictures; a real CMYK colour profile (Ghostscript's) for the colour tests
  libvips-dev libjpeg62-turbo-dev libgs-common
  # plain PNG pixel data inflated in one piece; a PDF's page size asked of poppler itself
  libdeflate-dev libpoppler-glib-dev
  # movies, and ffprobe/ffmpeg as the independent reader and the benchmark's peer; GIF palettes
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg libimagequant-dev
  # the desktop entry's check, and the drawing the large desktop icons are rendered from
  desktop-file-utils librsvg2-dev
  # a real X server and a driver for the end-to-end tests; picture tools for fixtures
  xvfb xdotool x11-utils imagemagick webp libjpeg-turbo-progs
  # the X clipboard, set and read by the text fields' test under Xvfb
  xclip
  # the Debian package: its dependencies worked out, and its check
  dpkg-dev lintian
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
