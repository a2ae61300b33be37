#!/usr/bin/env bash
# fuzz/run.sh SECONDS [TARGET...]
# FUZZ_MAX_RUNS=N ends a target after N runs if that comes before SECONDS;
# FUZZ_TIMEOUT=S is the time (default 30 s) after which a unit is a hang.
# Builds the fuzz tree (build-fuzz/, clang, -DGLIMMORA_BUILD_FUZZ=ON), writes
# the seeds and runs every target (or the named ones) for SECONDS each, one
# after the other. Corpora grow in build-fuzz/corpus/<target>; findings land
# in build-fuzz/findings/<target>/. Exits non-zero when any target found a
# crash, leak, timeout or OOM, naming the target and the reproducer.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ALL_TARGETS=(play_fuzz swf_parse_fuzz avm1_fuzz image_fuzz sound_fuzz video_fuzz
             payload_fuzz pack_fuzz ini_fuzz font_fuzz settings_fuzz)

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]   targets: ${ALL_TARGETS[*]}" >&2
  exit 2
fi
SECONDS_EACH="$1"; shift
# A unit slower than this counts as a hang. The slowest honest units take
# about two seconds under ASan; a build running beside the fuzzer can make
# that several times longer, which is no finding.
TIMEOUT="${FUZZ_TIMEOUT:-30}"
TARGETS=("$@")
[ $# -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")

source "$ROOT/scripts-common.sh"
BUILD="$ROOT/build-fuzz"
PACKAGES+=(clang libclang-rt-dev)
install_missing

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DGLIMMORA_BUILD_FUZZ=ON -DGLIMMORA_BUILD_TESTS=OFF -DGLIMMORA_BUILD_BENCH=OFF
fi
cmake --build "$BUILD" --parallel "$(nproc)" --target "${TARGETS[@]}" fuzz_seeds

# Seeds: the fixture writers' files, the committed text seeds, and the SWF
# conformance corpus when it lies beside the checkout (read in place).
# Each run has its own seed folder, so two runs can share the tree.
SEEDS="$BUILD/seeds-$$"
rm -rf "$SEEDS"
trap 'rm -rf "$SEEDS"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/bin/fuzz_seeds" "$SEEDS"
cp -r "$ROOT/fuzz/seeds/." "$SEEDS/"
SWF_CORPUS="$ROOT/../shared/swf-corpus/tests"

export QT_QPA_PLATFORM=offscreen
# ASan makes the interpreter's frames some twenty times larger; the script
# call depth the player allows must fit as it does in a normal build.
ulimit -s 65536 2>/dev/null || true
# Qt and fontconfig keep caches for the process's life; they are no finding.
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
for t in "${TARGETS[@]}"; do
  corpus="$BUILD/corpus/$t"; findings="$BUILD/findings/$t"
  mkdir -p "$corpus" "$findings"
  extra=()
  [ -d "$SEEDS/$t" ] && extra+=("$SEEDS/$t")
  if [[ "$t" == play_fuzz || "$t" == swf_parse_fuzz ]] && [ -d "$SWF_CORPUS" ]; then
    # Movies up to the input size limit; larger ones only slow each run down.
    if [ ! -d "$BUILD/swf-seeds" ]; then
      mkdir -p "$BUILD/swf-seeds"
      find "$SWF_CORPUS" -name '*.swf' -size -64k | while read -r f; do
        cp "$f" "$BUILD/swf-seeds/$(echo "$f" | md5sum | cut -c1-16).swf"
      done
    fi
    extra+=("$BUILD/swf-seeds")
  fi
  dict=()
  case "$t" in
    play_fuzz | swf_parse_fuzz) dict=(-dict="$ROOT/fuzz/dict/swf.dict") ;;
    avm1_fuzz) dict=(-dict="$ROOT/fuzz/dict/avm1.dict") ;;
    ini_fuzz) dict=(-dict="$ROOT/fuzz/dict/ini.dict") ;;
    settings_fuzz) dict=(-dict="$ROOT/fuzz/dict/settings.dict") ;;
    font_fuzz) dict=(-dict="$ROOT/fuzz/dict/font.dict") ;;
  esac
  runs=()
  [ -n "${FUZZ_MAX_RUNS:-}" ] && runs=(-runs="$FUZZ_MAX_RUNS")
  echo "== $t: $SECONDS_EACH s${FUZZ_MAX_RUNS:+ or $FUZZ_MAX_RUNS runs}"
  log="$findings/log.txt"
  set +e
  "$BUILD/bin/$t" "$corpus" "${extra[@]}" "${dict[@]}" -max_total_time="$SECONDS_EACH" "${runs[@]}" \
    -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout="$TIMEOUT" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  rc=$?
  set -e
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log" || true
  grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" || true
  if [ $rc -ne 0 ]; then
    artifact=$(grep -oE "Test unit written to [^ ]+" "$log" | tail -1 | sed 's/Test unit written to //')
    kind=$(grep -oE "ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer): [a-z-]+|SUMMARY: UndefinedBehaviorSanitizer" "$log" | head -1)
    echo "!! $t: ${kind:-exit $rc}; reproducer: ${artifact:-none}; log: $log"
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: no findings"
