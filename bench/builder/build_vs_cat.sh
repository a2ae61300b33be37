#!/bin/sh
# Times a standard build of a project with about 1 GB of media against `cat`
# of the same bytes (the runtime stub and the media) into one file, and the
# saver's unpacking of that payload (as at its start) against `cp` of the
# media; prints the ratios and the peak memory of the build and the unpacking.
# All runs read warm files and write to the same file system; everything is
# made in a temporary folder and removed afterwards.
#
#   bench/builder/build_vs_cat.sh [BIN_DIR] [MEDIA_MB]
#
# BIN_DIR holds glimmora, vespra and unpack_payload (default: build/bin of the
# checkout).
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
        t0=$(now); "$@" > /dev/null; sync "$work/out.scr" 2>/dev/null || sync; t1=$(now)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}
catall() { rm -f "$work/out.scr"; cat "$bin/vespra" "$work"/movie*.swf > "$work/out.scr"; }
build() { rm -f "$work/out.scr"; "$bin/glimmora" --build-scr "$project" --out "$work/out.scr"; }
copy() { rm -rf "$work/copy"; mkdir "$work/copy"; cp "$work"/movie*.swf "$work/copy/"; sync "$work/copy"/*; }
unpack() { rm -rf "$work/unpacked"; mkdir "$work/unpacked"; "$bin/unpack_payload" "$work/out.scr" "$work/unpacked"; sync "$work/unpacked"/*; }
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

catall # warm the page cache
t_cat=$(best catall)
t_build=$(best build)
printf 'media: %d MB in %d files\n' "$mb" "$files"
printf 'cat:   %.3f s\nbuild: %.3f s\nratio: %.2f\n' "$t_cat" "$t_build" "$(echo "$t_build / $t_cat" | bc -l)"
printf 'build peak memory: %d KB\n' "$(peak_kb "$bin/glimmora" --build-scr "$project" --out "$work/out.scr")"

# The saver just built, unpacked as at its start, against cp of its media.
copy
t_cp=$(best copy)
t_unpack=$(best unpack)
printf 'cp:     %.3f s\nunpack: %.3f s\nratio:  %.2f\n' "$t_cp" "$t_unpack" "$(echo "$t_unpack / $t_cp" | bc -l)"
printf 'cp peak memory: %d KB\n' "$(peak_kb cp -r "$work/copy" "$work/copy2")"
rm -rf "$work/unpacked"; mkdir "$work/unpacked"
printf 'unpack peak memory: %d KB\n' "$(peak_kb "$bin/unpack_payload" "$work/out.scr" "$work/unpacked")"
