#!/usr/bin/env bash
# tools/fuzz.sh TARGET SECONDS [libFuzzer flags...]: one libFuzzer campaign on a target of fuzz/.
#
# Builds the fuzzing tree build/fuzz (clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# libFuzzer), writes the target's seeds afresh into build/fuzz/seeds/TARGET, and fuzzes from
# them and from the corpus that campaigns keep in build/fuzz/corpus/TARGET. Every input that
# crashes, leaks, runs out of memory or hangs is written to fuzz/crashers/TARGET/, where the
# test suite replays it: fix the fault, keep the input (renamed to say what it was).
# The whole output also goes to build/fuzz/logs/TARGET-TIME.log.
#
# FUZZ_WORKERS: processes fuzzing side by side (default 2, at most 4: the machine is shared).
# Flags of the target's own are in fuzz/options/TARGET.options (one a line), a dictionary of
# its tokens in fuzz/options/TARGET.dict.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: tools/fuzz.sh TARGET SECONDS [libFuzzer flags...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
workers=${FUZZ_WORKERS:-2}
[ "$workers" -gt 4 ] && workers=4

bash tools/setup.sh clang libfuzzer-14-dev llvm-14
tree=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFRAMELOOM_FUZZ=ON -DFRAMELOOM_BENCH=OFF >/dev/null
cmake --build "$tree" -j8 --target "fuzz_$target" "fuzz_${target}_seeds"

seeds=$tree/seeds/$target
corpus=$tree/corpus/$target
crashers=fuzz/crashers/$target
rm -rf "$seeds"
# Each target has a scratch folder of its own, so that campaigns of different targets can run
# side by side; what workers killed by an earlier campaign of this one left there goes.
scratch=$tree/tmp/$target
rm -rf "$scratch"
mkdir -p "$seeds" "$corpus" "$crashers" "$tree/logs" "$scratch"

# libvips and its decoders keep process-wide caches: the test suite's suppressions apply, and
# those of fuzz/options/lsan.supp for the checks after every input.
cat tests/lsan.supp fuzz/options/lsan.supp >"$tree/lsan.supp"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/$tree/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
# The targets' scratch files stay inside the build tree, also when a worker dies.
export TMPDIR=$PWD/$scratch
"$tree/fuzz/fuzz_${target}_seeds" --gtest_brief=1 "$seeds"

flags=()
if [ -f "fuzz/options/$target.options" ]; then
  mapfile -t flags < <(grep -v -e '^#' -e '^$' "fuzz/options/$target.options")
fi
[ -f "fuzz/options/$target.dict" ] && flags+=("-dict=fuzz/options/$target.dict")

log=$tree/logs/$target-$(date +%Y%m%d-%H%M%S).log
known=$(mktemp)
ls "$crashers" | sort >"$known"
echo "fuzz: $target for $seconds s with $workers workers; log $log" >&2
"$tree/fuzz/fuzz_$target" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=25 -rss_limit_mb=3072 -print_final_stats=1 \
  -artifact_prefix="$crashers/" "${flags[@]}" "$@" "$corpus" "$seeds" 2>&1 | tee "$log" \
  || status=$?

status=${status:-0}
new=$(ls "$crashers" | sort | comm -13 "$known" -)
rm -f "$known"
if [ -n "$new" ]; then
  echo "fuzz: new inputs in $crashers:" >&2
  echo "$new" >&2
  exit 1
fi
echo "fuzz: nothing new found" >&2
exit "$status"
