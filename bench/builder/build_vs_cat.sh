#!/bin/sh
# Times a standard build of a project with about 1 GB of media against `cat`
# of the same bytes (the runtime stub and the media) into one file, and prints
# the ratio build / cat. Both runs read warm files and write to the same
# folder; everything is made in a temporary folder and removed afterwards.
#
#   bench/builder/build_vs_cat.sh [BIN_DIR] [MEDIA_MB]
#
# BIN_DIR holds glimmora and vespra (default: build/bin of the checkout).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/bin}
mb=${2:-1024}
files=4
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Incompressible media, so no layer can take a short cut.
per=$((mb / files))
project="$work/Bench.qvp"
printf '[General]\r\nTitle=Bench\r\n[Media]\r\nNumber=%d\r\n' "$files" > "$project"
i=0
while [ $i -lt $files ]; do
    head -c "$((per * 1024 * 1024))" /dev/urandom > "$work/movie$i.swf"
    printf 'Item%d=%s\r\n' "$i" "$work/movie$i.swf" >> "$project"
    i=$((i + 1))
done
printf '[Options]\r\nF_CheckOcx=0\r\n' >> "$project"

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export GLIMMORA_SYSTEM_DIR="$work/system" GLIMMORA_HOME="$work/app" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME/Documents" "$GLIMMORA_HOME"

now() { date +%s.%N; }
best() { # best of three runs of "$@", in seconds
    b=""
    for _ in 1 2 3; do
        rm -f "$work/out.scr"
        t0=$(now); "$@" > /dev/null; sync "$work/out.scr" 2>/dev/null || sync; t1=$(now)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}
catall() { cat "$bin/vespra" "$work"/movie*.swf > "$work/out.scr"; }
build() { "$bin/glimmora" --build-scr "$project" --out "$work/out.scr"; }

catall # warm the page cache
t_cat=$(best catall)
t_build=$(best build)
printf 'media: %d MB in %d files\n' "$mb" "$files"
printf 'cat:   %.3f s\nbuild: %.3f s\nratio: %.2f\n' "$t_cat" "$t_build" "$(echo "$t_build / $t_cat" | bc -l)"
