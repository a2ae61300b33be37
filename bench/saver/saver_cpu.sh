#!/bin/sh
# Builds a saver of a still one-frame movie and one of the stress movie (see
# BenchMovies.h), runs each full screen on its own Xvfb display and prints the
# share of one core it takes once it has settled.
#
#   bench/saver/saver_cpu.sh [BIN_DIR] [SECONDS] [DISPLAY_NUMBER] [WxH]
#
# BIN_DIR holds glimmora (default: build/bin of the checkout), and
# mkbenchmovies unless MKBENCHMOVIES names it; SECONDS of measuring per saver (default 20) after 5 seconds of
# settling; the display (default 170) is started and stopped here, 1920x1080
# unless WxH is given.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
seconds=${2:-20}
display=:${3:-170}
size=${4:-1920x1080}
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmora-saver-cpu-XXXXXX")
xvfb=""
saver=""
cleanup() {
    [ -n "$saver" ] && kill "$saver" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export GLIMMORA_SYSTEM_DIR="$work/system" GLIMMORA_HOME="$work/app"
mkdir -p "$HOME/Documents" "$GLIMMORA_HOME"
"${MKBENCHMOVIES:-$bin/mkbenchmovies}" "$work"

Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
kill -0 "$xvfb" 2>/dev/null || { echo "saver_cpu: Xvfb $display did not start" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
cpu_ticks() { # utime + stime of a process, in clock ticks
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

measure() { # name movie
    project="$work/$1.qvp"
    printf '[General]\r\nTitle=%s\r\n[Media]\r\nNumber=1\r\nItem0=%s\r\n[Options]\r\nF_CheckOcx=0\r\n' \
        "$1" "$2" > "$project"
    QT_QPA_PLATFORM=offscreen "$bin/glimmora" --build-scr "$project" --out "$work/$1.scr" >/dev/null
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$work/$1.scr" /s >/dev/null 2>&1 &
    saver=$!
    sleep 5
    kill -0 "$saver" 2>/dev/null || { echo "saver_cpu: the $1 saver ended early" >&2; exit 1; }
    c0=$(cpu_ticks "$saver"); t0=$(date +%s.%N)
    sleep "$seconds"
    c1=$(cpu_ticks "$saver"); t1=$(date +%s.%N)
    kill "$saver"; wait "$saver" 2>/dev/null || true
    saver=""
    printf '%-7s %6.2f %% of a core (%s, %s s; saver %s bytes)\n' "$1" \
        "$(echo "100 * ($c1 - $c0) / $ticks / ($t1 - $t0)" | bc -l)" "$size" "$seconds" \
        "$(stat -c %s "$work/$1.scr")"
}

measure still "$work/still.swf"
measure stress "$work/stress.swf"
