#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (Qt offscreen; an Xvfb display
# for the tests that need a real X server). Exits non-zero on any failure.
source "$(cd "$(dirname "$0")" && pwd)/scripts-common.sh"
install_missing
build_all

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
