#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (Qt offscreen; an Xvfb display
# for the tests that need a real X server). Exits non-zero on any failure.
# ./test.sh --sanitize [CTEST ARGS] does the same in build-asan/, a tree built
# with AddressSanitizer and UndefinedBehaviorSanitizer. With -R REGEX it builds
# only the test programs whose names match (and the tools tests run).
source "$(cd "$(dirname "$0")" && pwd)/scripts-common.sh"
install_missing
if [ "${1:-}" = "--sanitize" ]; then
  shift
  BUILD="$ROOT/build-asan"
  regex=""
  args=("$@")
  for i in "${!args[@]}"; do
    [ "${args[$i]}" = "-R" ] && regex="${args[$((i + 1))]:-}"
  done
  if [ -n "$regex" ]; then
    # Configured every time: a tree made before a test file was added would
    # not list that test's program yet.
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGLIMMORA_SANITIZE=ON -DGLIMMORA_BUILD_BENCH=OFF >/dev/null
    BUILD_TARGETS="$(ninja -C "$BUILD" -t targets all | sed -n 's|^bin/\([A-Za-z0-9_]*_test_[A-Za-z0-9_]*\): CXX_EXECUTABLE_LINKER.*|\1|p' \
      | grep -E "$regex" | tr '\n' ' ') swfrender swfcorpus kztpack"
  fi
  build_all -DGLIMMORA_SANITIZE=ON -DGLIMMORA_BUILD_BENCH=OFF
  # Leaks of libraries outside this project (Qt, fontconfig) are listed, with
  # their reasons, in the suppression file; every other leak fails the test.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
  export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  # ASan makes the interpreter's frames some twenty times larger; the script
  # call depth the player allows must fit as it does in a normal build.
  ulimit -s 65536 2>/dev/null || true
else
  build_all
fi

export QT_QPA_PLATFORM=offscreen
XVFB_PID=""
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      export GLIMMORA_TEST_DISPLAY=":$n"
      break
    fi
  done
  sleep 1
fi
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT

cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
