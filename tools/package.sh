#!/usr/bin/env bash
# Builds Frameloom's Debian package (build/package/frameloom_VERSION_ARCH.deb, or in the folder
# FRAMELOOM_PACKAGE_BUILD names) from an optimised build without the tests and benchmarks, and
# prints its path. Its dependencies are worked out from what the program links (dpkg-shlibdeps).
# With --lintian, lintian checks it too, and its errors fail the build. JOBS: parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
lintian=0
[ "${1:-}" = "--lintian" ] && lintian=1
bash tools/setup.sh >&2

build=$(realpath -m "${FRAMELOOM_PACKAGE_BUILD:-build/package}")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFRAMELOOM_TESTS=OFF -DFRAMELOOM_BENCH=OFF \
  -DFRAMELOOM_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" >/dev/null
rm -f "$build"/frameloom_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/frameloom_*.deb)
if [ $lintian -eq 1 ]; then
  # Errors fail the build; warnings and notes are shown.
  lintian --fail-on error "$deb" >&2
fi
echo "$deb"
