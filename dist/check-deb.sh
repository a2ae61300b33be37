#!/usr/bin/env bash
# check-deb.sh BUILD_DIR: makes the Debian package of a built tree with CPack
# (into BUILD_DIR/package) and checks it: its Depends were computed from the
# programs' libraries, and it holds the programs, the program data, the
# desktop entry, the icons and the ".qvp" type. Prints the package's path and
# its Depends; exits non-zero when something is missing.
set -euo pipefail
build="$(cd "${1:?usage: check-deb.sh BUILD_DIR}" && pwd)"
out="$build/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb="$(ls "$out"/glimmora_*.deb)"

depends="$(dpkg-deb --field "$deb" Depends)"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libavcodec59 zlib1g liblzma5; do
  case ", $depends," in
    *", $lib "* | *", $lib,"*) ;;
    *) echo "check-deb: $lib is not in Depends: $depends" >&2; exit 1 ;;
  esac
done

contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
for file in ./usr/bin/glimmora ./usr/bin/swfrender ./usr/lib/glimmora/vespra \
            ./usr/share/glimmora/config.ini ./usr/share/glimmora/Help.html \
            ./usr/share/applications/glimmora.desktop ./usr/share/mime/packages/glimmora-qvpproject.xml \
            ./usr/share/icons/hicolor/48x48/apps/glimmora.png; do
  grep -qxF "$file" <<<"$contents" || { echo "check-deb: $file is not in the package" >&2; exit 1; }
done
for folder in Icons FormPic Image Mask Res; do
  grep -q "^./usr/share/glimmora/Stuff/$folder/." <<<"$contents" \
    || { echo "check-deb: Stuff/$folder is empty in the package" >&2; exit 1; }
done

# When apt knows the archive's packages, resolve the package as on a machine
# with nothing installed (an empty package database): every Depends must be
# satisfiable from the archive.
policy="$(apt-cache policy libqt6core6 2>/dev/null || true)"
if command -v apt-get >/dev/null && grep -q "Candidate: [0-9]" <<<"$policy"; then
  empty="$out/empty-status"
  : >"$empty"
  apt-get -s -o Dir::State::status="$empty" install "$deb" >"$out/apt-simulation.log" 2>&1 \
    || { cat "$out/apt-simulation.log" >&2; echo "check-deb: apt cannot install the package on an empty system" >&2; exit 1; }
  echo "$(grep -c '^Inst' "$out/apt-simulation.log") packages would be installed on an empty system"
fi

echo "$deb"
echo "Depends: $depends"
