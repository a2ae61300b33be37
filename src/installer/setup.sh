#!/bin/sh
# Installs (or, run as uninstall.sh or with --uninstall, removes) a screen
# saver made with Glimmora for the current user.
#
# The self-extracting archive runs this script inside its unpacked folder,
# next to "manifest" (what to install, written by mkinstaller), the saver
# and its side files. The manifest is read line by line as "key=value"; its
# values are outside input and are only ever used as quoted words, never
# evaluated.
#
# Options (after "--" on the archive's command line):
#   --desktop-icon / --no-desktop-icon   decide the desktop shortcut
#   --unattended                         ask nothing, even with dialogs at hand
#   --uninstall                          remove an installed saver
# Without a terminal on stdin and without zenity or kdialog on a display,
# nothing is asked: no desktop shortcut, the settings are not opened.

NL='
'
PROGRAM_NAME=${0##*/}
MODE=install
case $PROGRAM_NAME in
uninstall*) MODE=uninstall ;;
esac
DESKTOP_CHOICE=
UNATTENDED=0
for arg in "$@"; do
    case $arg in
    --desktop-icon) DESKTOP_CHOICE=yes ;;
    --no-desktop-icon) DESKTOP_CHOICE=no ;;
    --unattended | --yes) UNATTENDED=1 ;;
    --uninstall) MODE=uninstall ;;
    *) printf '%s: unknown option %s (ignored)\n' "$PROGRAM_NAME" "$arg" >&2 ;;
    esac
done

# ---- how to talk to the user ---------------------------------------------------

HERE=$(pwd)
SMALL_PICTURE=
if [ "$UNATTENDED" = 1 ]; then
    UI=none
elif [ -t 0 ]; then
    UI='tty'
elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v zenity >/dev/null 2>&1; then
    UI=zenity
elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v kdialog >/dev/null 2>&1; then
    UI=kdialog
else
    UI=none
fi
CAPTION="Setup"

dialog() {
    # zenity and kdialog with the small wizard picture as window icon when there is one
    tool=$1
    shift
    if [ -n "$SMALL_PICTURE" ] && [ -f "$SMALL_PICTURE" ]; then
        if [ "$tool" = zenity ]; then
            zenity --window-icon="$SMALL_PICTURE" "$@" 2>/dev/null
        else
            kdialog --icon "$SMALL_PICTURE" "$@" 2>/dev/null
        fi
    else
        "$tool" "$@" 2>/dev/null
    fi
}

say() {
    case $UI in
    zenity) dialog zenity --info --no-markup --title="$CAPTION" --text="$1" ;;
    kdialog) dialog kdialog --title "$CAPTION" --msgbox "$1" ;;
    *) printf '%s\n' "$1" ;;
    esac
}

fail() {
    case $UI in
    zenity) dialog zenity --error --no-markup --title="$CAPTION" --text="$1" ;;
    kdialog) dialog kdialog --title "$CAPTION" --error "$1" ;;
    *) ;;
    esac
    printf '%s\n' "$1" >&2
    exit 1
}

# ask QUESTION DEFAULT(yes|no): success for yes. Without a way to ask, the default.
ask() {
    case $UI in
    zenity) dialog zenity --question --no-markup --title="$CAPTION" --text="$1" ;;
    kdialog) dialog kdialog --title "$CAPTION" --yesno "$1" ;;
    tty)
        if [ "$2" = yes ]; then hint='[Y/n]'; else hint='[y/N]'; fi
        printf '%s %s ' "$1" "$hint"
        answer=
        read -r answer || answer=
        case $answer in
        [yY]*) return 0 ;;
        [nN]*) return 1 ;;
        *) [ "$2" = yes ] ;;
        esac
        ;;
    *) [ "$2" = yes ] ;;
    esac
}

# ---- reading key=value files ----------------------------------------------------

# value_of FILE KEY: the first value of KEY (empty when absent)
value_of() {
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
        "$2="*)
            printf '%s' "${line#*=}"
            return 0
            ;;
        esac
    done <"$1"
    return 0
}

# values_of FILE KEY: every value of KEY, one per line
values_of() {
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
        "$2="*) printf '%s\n' "${line#*=}" ;;
        esac
    done <"$1"
}

# A single file name: no folder part, not hidden, not empty.
plain_name() {
    case $1 in
    '' | .* | */* | *"$NL"*) return 1 ;;
    esac
    return 0
}

# ---- where things go --------------------------------------------------------------

[ -n "${HOME:-}" ] || fail "HOME is not set."
DATA_HOME=${XDG_DATA_HOME:-}
case $DATA_HOME in
/*) ;;
*) DATA_HOME=$HOME/.local/share ;;
esac
SYSTEM_DIR=${GLIMMORA_SYSTEM_DIR:-$DATA_HOME/glimmora/system}
while [ "${SYSTEM_DIR%/}" != "$SYSTEM_DIR" ] && [ "$SYSTEM_DIR" != / ]; do
    SYSTEM_DIR=${SYSTEM_DIR%/}
done
INSTALLED_ROOT=$DATA_HOME/glimmora/installed
APPS_DIR=$DATA_HOME/applications
XSCREENSAVER_FILE=$HOME/.xscreensaver

desktop_folder() {
    folder=
    if command -v xdg-user-dir >/dev/null 2>&1; then
        folder=$(xdg-user-dir DESKTOP 2>/dev/null)
    fi
    case $folder in
    /*) [ "$folder" != "$HOME" ] || folder=$HOME/Desktop ;;
    *) folder=$HOME/Desktop ;;
    esac
    printf '%s' "$folder"
}

# ---- freedesktop entries ------------------------------------------------------------

# A string value of a desktop entry: backslashes doubled.
desktop_string() {
    printf '%s' "$1" | sed 's/\\/\\\\/g'
}

# One quoted argument of an Exec line (quoting rule first, then the string
# escaping of the whole value, and "%" doubled for the field codes).
desktop_exec_arg() {
    quoted=$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')
    desktop_string "\"$quoted\""
}

# write_entry FILE NAME COMMENT ICON TERMINAL EXEC-ARG...
write_entry() {
    file=$1 name=$2 comment=$3 icon=$4 terminal=$5
    shift 5
    exec_line=
    for word in "$@"; do
        exec_line="$exec_line${exec_line:+ }$(desktop_exec_arg "$word")"
    done
    {
        printf '[Desktop Entry]\n'
        printf 'Type=Application\n'
        printf 'Version=1.0\n'
        printf 'Name=%s\n' "$(desktop_string "$name")"
        printf 'Comment=%s\n' "$(desktop_string "$comment")"
        printf 'Exec=%s\n' "$exec_line"
        printf 'Icon=%s\n' "$(desktop_string "$icon")"
        printf 'Terminal=%s\n' "$terminal"
        printf 'Categories=Settings;DesktopSettings;Screensaver;\n'
    } >"$file.new$$" && mv -f "$file.new$$" "$file"
}

# ---- ~/.xscreensaver ----------------------------------------------------------------

# The saver as a command XScreenSaver hands to /bin/sh: the path in single quotes.
xscreensaver_command() {
    printf "'%s' -root" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}

# The programs list of ~/.xscreensaver: the "programs:" line and the lines a
# trailing backslash continues; its entries are separated by "\n". Shared by
# the two edits below; both keep every line outside the list as it was.
XSCREENSAVER_COMMON='
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function parse(    i, part, value, p, piece) {
    first = 0; last = 0; count = 0
    for (i = 1; i <= n; i++) {
        if (line[i] ~ /^[ \t]*programs[ \t]*:/) {
            first = i; last = i
            while (last < n && line[last] ~ /\\$/) last++
            break
        }
    }
    if (!first) return
    value = ""
    for (i = first; i <= last; i++) {
        part = line[i]
        if (i == first) part = substr(part, index(part, ":") + 1)
        if (part ~ /\\$/) part = substr(part, 1, length(part) - 1)
        value = value part
    }
    while (value != "") {
        p = index(value, "\\n")
        if (p) { piece = substr(value, 1, p - 1); value = substr(value, p + 2) }
        else { piece = value; value = "" }
        piece = trim(piece)
        if (piece != "") entries[++count] = piece
    }
}
function find(text,    i) {
    for (i = 1; i <= count; i++) if (index(entries[i], text)) return i
    return 0
}
# the list as XScreenSaver writes it (a disabled entry starts its line with "-")
function print_block(    i) {
    print "programs:\t\t\t\t\t\t\t      \\"
    for (i = 1; i <= count; i++)
        print (entries[i] ~ /^-/ ? "" : "\t\t") entries[i] (i == count ? "\t\t\t\t    \\n" : "\t\t\t\t    \\n\\")
}
function print_lines(    i) {
    for (i = 1; i <= n; i++) {
        if (i == first) { print_block(); continue }
        if (first && i > first && i <= last) continue
        print line[i]
    }
    if (!first) print_block()
}
{ line[++n] = $0 }
'

# Stdin with XS_ENTRY selected in "one" mode: an entry that runs the same saver
# (it holds XS_MATCH) is replaced, otherwise XS_ENTRY goes at the end of the list.
XSCREENSAVER_SELECT=$XSCREENSAVER_COMMON'
END {
    parse()
    selected = find(ENVIRON["XS_MATCH"])
    if (selected) entries[selected] = ENVIRON["XS_ENTRY"]
    else { entries[++count] = ENVIRON["XS_ENTRY"]; selected = count }
    have_mode = 0; have_selected = 0
    for (i = 1; i <= n; i++) {
        if (line[i] ~ /^[ \t]*mode[ \t]*:/) { have_mode = 1; line[i] = "mode:\t\tone" }
        else if (line[i] ~ /^[ \t]*selected[ \t]*:/) { have_selected = 1; line[i] = "selected:\t" (selected - 1) }
    }
    if (!have_mode) print "mode:\t\tone"
    if (!have_selected) print "selected:\t" (selected - 1)
    print_lines()
}'

# Stdin without the entry that holds XS_MATCH. While it is still the selected
# one, the "mode:" and "selected:" lines of before (XS_MODE, XS_SELECTED) come
# back; a selection behind it moves up by one.
XSCREENSAVER_REMOVE=$XSCREENSAVER_COMMON'
END {
    parse()
    removed = find(ENVIRON["XS_MATCH"])
    if (!removed) { for (i = 1; i <= n; i++) print line[i]; exit }
    for (i = removed; i < count; i++) entries[i] = entries[i + 1]
    delete entries[count]; count--
    ours = 0
    for (i = 1; i <= n; i++)
        if (line[i] ~ /^[ \t]*selected[ \t]*:/) {
            s = trim(substr(line[i], index(line[i], ":") + 1)) + 1
            if (s == removed) { ours = 1; if (ENVIRON["XS_SELECTED"] != "") line[i] = ENVIRON["XS_SELECTED"] }
            else if (s > removed) line[i] = "selected:\t" (s - 2)
        }
    if (ours && ENVIRON["XS_MODE"] != "")
        for (i = 1; i <= n; i++) if (line[i] ~ /^[ \t]*mode[ \t]*:/) line[i] = ENVIRON["XS_MODE"]
    print_lines()
}'

# ---- uninstalling ---------------------------------------------------------------------

uninstall() {
    state_dir=$(cd "$(dirname "$0")" && pwd) || fail "Cannot find the installed files."
    STATE=$state_dir/state
    [ -f "$STATE" ] || fail "Nothing to remove: $STATE is missing."
    title=$(value_of "$STATE" title)
    plain_name "$title" || fail "The record of the installation is damaged."
    # Its own folder is ".../glimmora/installed/<title>" whatever XDG_DATA_HOME says now.
    parent=${state_dir%/*}
    [ "${state_dir##*/}" = "$title" ] && [ "${parent##*/}" = installed ] ||
        fail "The uninstaller is not in its installed folder (.../glimmora/installed/$title)."
    CAPTION="Uninstall $title"
    [ -f "$state_dir/images/small.bmp" ] && SMALL_PICTURE=$state_dir/images/small.bmp
    ask "Remove the screen saver \"$title\" and its menu entries?" yes || exit 1

    saver=$(value_of "$STATE" saver)
    if [ -n "$saver" ]; then
        rm -f -- "$saver"
        workdir=${saver%/*}/$title
        [ -d "$workdir" ] && rm -rf -- "$workdir"
    fi
    values_of "$STATE" created | while IFS= read -r made; do
        [ -n "$made" ] && rm -f -- "$made"
    done

    xs_entry=$(value_of "$STATE" xscreensaver_match)
    if [ -n "$xs_entry" ]; then
        if [ -f "$state_dir/xscreensaver.after" ] && [ -f "$XSCREENSAVER_FILE" ] &&
            cmp -s "$state_dir/xscreensaver.after" "$XSCREENSAVER_FILE"; then
            # Nothing changed the file since we wrote it: the user's own file comes back as it was.
            if [ -f "$state_dir/xscreensaver.before" ]; then
                cp "$state_dir/xscreensaver.before" "$XSCREENSAVER_FILE.new$$" &&
                    mv -f "$XSCREENSAVER_FILE.new$$" "$XSCREENSAVER_FILE"
            else
                rm -f -- "$XSCREENSAVER_FILE"
            fi
        elif [ -f "$XSCREENSAVER_FILE" ]; then
            # Changed since: only our entry goes, and the earlier choice when ours is still selected.
            XS_MATCH=$xs_entry XS_MODE='' XS_SELECTED=''
            if [ -f "$state_dir/xscreensaver.before" ]; then
                XS_MODE=$(grep -m 1 '^[[:space:]]*mode[[:space:]]*:' "$state_dir/xscreensaver.before")
                XS_SELECTED=$(grep -m 1 '^[[:space:]]*selected[[:space:]]*:' "$state_dir/xscreensaver.before")
            fi
            export XS_MATCH XS_MODE XS_SELECTED
            awk "$XSCREENSAVER_REMOVE" <"$XSCREENSAVER_FILE" >"$XSCREENSAVER_FILE.new$$" &&
                mv -f "$XSCREENSAVER_FILE.new$$" "$XSCREENSAVER_FILE"
        fi
    fi

    rm -rf -- "$state_dir"
    say "\"$title\" has been removed."
    exit 0
}

[ "$MODE" = uninstall ] && uninstall

# ---- installing ----------------------------------------------------------------------

MANIFEST=$HERE/manifest
[ -f "$MANIFEST" ] || fail "The installer is damaged: its manifest is missing."
[ "$(value_of "$MANIFEST" format)" = 1 ] || fail "The installer is damaged: unknown manifest format."
TITLE=$(value_of "$MANIFEST" title)
VERSION_TEXT=$(value_of "$MANIFEST" version)
SAVER_FILE=$(value_of "$MANIFEST" saver)
INSTALL_NAME=$(value_of "$MANIFEST" install_name)
SLUG=$(value_of "$MANIFEST" slug)
LICENSE=$(value_of "$MANIFEST" license)
ICON=$(value_of "$MANIFEST" icon)
DESKTOP_NAME=$(value_of "$MANIFEST" desktop_name)
DESKTOP_DEFAULT=$(value_of "$MANIFEST" desktop_default)
SELECT_SAVER=$(value_of "$MANIFEST" select_saver)
OFFER_SETTINGS=$(value_of "$MANIFEST" offer_settings)

for name in "$TITLE" "$SAVER_FILE" "$INSTALL_NAME"; do
    plain_name "$name" || fail "The installer is damaged: a bad name in its manifest."
done
case $SLUG in
'' | *[!a-z0-9-]*) fail "The installer is damaged: a bad name in its manifest." ;;
esac
for name in "$LICENSE" "$ICON"; do
    [ -z "$name" ] || plain_name "$name" || fail "The installer is damaged: a bad name in its manifest."
done
CAPTION="$TITLE Setup"
[ -f "$HERE/images/small.bmp" ] && SMALL_PICTURE=$HERE/images/small.bmp
[ -f "$HERE/$SAVER_FILE" ] || fail "The installer is damaged: the screen saver is missing."

SAVER=$SYSTEM_DIR/$INSTALL_NAME
STATE_DIR=$INSTALLED_ROOT/$TITLE
for path in "$SAVER" "$STATE_DIR" "$APPS_DIR"; do
    case $path in
    *"$NL"*) fail "A folder name with a line break cannot be used: $path" ;;
    esac
done

# The libraries the saver needs, before anything is changed.
# Debian package of a library (by its soname).
package_of() {
    case $1 in
    libQt6*.so.6)
        lower=$(printf '%s' "${1#libQt6}" | sed 's/\.so\.6$//' | tr 'A-Z' 'a-z')
        printf 'libqt6%s6' "$lower" ;;
    libavcodec.so.*) printf 'libavcodec%s' "${1#libavcodec.so.}" ;;
    libavformat.so.*) printf 'libavformat%s' "${1#libavformat.so.}" ;;
    libavutil.so.*) printf 'libavutil%s' "${1#libavutil.so.}" ;;
    libswresample.so.*) printf 'libswresample%s' "${1#libswresample.so.}" ;;
    libswscale.so.*) printf 'libswscale%s' "${1#libswscale.so.}" ;;
    libicu*.so.*) printf 'libicu%s' "${1##*.so.}" ;;
    libz.so.1) printf zlib1g ;;
    liblzma.so.5) printf liblzma5 ;;
    libzstd.so.1) printf libzstd1 ;;
    liblz4.so.1) printf liblz4-1 ;;
    libb2.so.1) printf libb2-1 ;;
    libbz2.so.1.0) printf libbz2-1.0 ;;
    libX11.so.6) printf libx11-6 ;;
    libX11-xcb.so.1) printf libx11-xcb1 ;;
    libXau.so.6) printf libxau6 ;;
    libXdmcp.so.6) printf libxdmcp6 ;;
    libXext.so.6) printf libxext6 ;;
    libXfixes.so.3) printf libxfixes3 ;;
    libXrender.so.1) printf libxrender1 ;;
    libXi.so.6) printf libxi6 ;;
    libxcb.so.1) printf libxcb1 ;;
    libxcb-*.so.*)
        base=${1%%.so.*}
        printf '%s%s' "$base" "${1##*.so.}" ;;
    libxkbcommon.so.0) printf libxkbcommon0 ;;
    libxkbcommon-x11.so.0) printf libxkbcommon-x11-0 ;;
    libEGL.so.1) printf libegl1 ;;
    libGL.so.1) printf libgl1 ;;
    libGLX.so.0) printf libglx0 ;;
    libGLdispatch.so.0) printf libglvnd0 ;;
    libOpenGL.so.0) printf libopengl0 ;;
    libOpenCL.so.1) printf ocl-icd-libopencl1 ;;
    libdrm.so.2) printf libdrm2 ;;
    libva.so.2) printf libva2 ;;
    libva-drm.so.2) printf libva-drm2 ;;
    libva-x11.so.2) printf libva-x11-2 ;;
    libvdpau.so.1) printf libvdpau1 ;;
    libdbus-1.so.3) printf libdbus-1-3 ;;
    libsystemd.so.0) printf libsystemd0 ;;
    libglib-2.0.so.0 | libgobject-2.0.so.0 | libgio-2.0.so.0 | libgmodule-2.0.so.0) printf libglib2.0-0 ;;
    libgdk_pixbuf-2.0.so.0) printf libgdk-pixbuf-2.0-0 ;;
    libcairo.so.2) printf libcairo2 ;;
    libcairo-gobject.so.2) printf libcairo-gobject2 ;;
    libpango-1.0.so.0) printf libpango-1.0-0 ;;
    libpangocairo-1.0.so.0) printf libpangocairo-1.0-0 ;;
    libpangoft2-1.0.so.0) printf libpangoft2-1.0-0 ;;
    librsvg-2.so.2) printf librsvg2-2 ;;
    libfontconfig.so.1) printf libfontconfig1 ;;
    libfreetype.so.6) printf libfreetype6 ;;
    libharfbuzz.so.0) printf libharfbuzz0b ;;
    libgraphite2.so.3) printf libgraphite2-3 ;;
    libfribidi.so.0) printf libfribidi0 ;;
    libthai.so.0) printf libthai0 ;;
    libdatrie.so.1) printf libdatrie1 ;;
    libpixman-1.so.0) printf libpixman-1-0 ;;
    libpng16.so.16) printf libpng16-16 ;;
    libjpeg.so.62) printf libjpeg62-turbo ;;
    libwebp.so.7) printf libwebp7 ;;
    libwebpmux.so.3) printf libwebpmux3 ;;
    libopenjp2.so.7) printf libopenjp2-7 ;;
    libjxl.so.* | libjxl_threads.so.*) printf 'libjxl%s' "${1##*.so.}" ;;
    libhwy.so.1) printf libhwy1 ;;
    liblcms2.so.2) printf liblcms2-2 ;;
    libmd4c.so.0) printf libmd4c0 ;;
    libdouble-conversion.so.3) printf libdouble-conversion3 ;;
    libpcre2-8.so.0) printf libpcre2-8-0 ;;
    libpcre2-16.so.0) printf libpcre2-16-0 ;;
    libbrotlicommon.so.1 | libbrotlidec.so.1 | libbrotlienc.so.1) printf libbrotli1 ;;
    libexpat.so.1) printf libexpat1 ;;
    libffi.so.8) printf libffi8 ;;
    libxml2.so.2) printf libxml2 ;;
    libproxy.so.1) printf libproxy1v5 ;;
    libpulse.so.0 | libpulsecommon-*.so) printf libpulse0 ;;
    libasyncns.so.0) printf libasyncns0 ;;
    libsndfile.so.1) printf libsndfile1 ;;
    libFLAC.so.12) printf libflac12 ;;
    libogg.so.0) printf libogg0 ;;
    libvorbis.so.0) printf libvorbis0a ;;
    libvorbisenc.so.2) printf libvorbisenc2 ;;
    libopus.so.0) printf libopus0 ;;
    libmp3lame.so.0) printf libmp3lame0 ;;
    libmpg123.so.0) printf libmpg123-0 ;;
    libshine.so.3) printf libshine3 ;;
    libspeex.so.1) printf libspeex1 ;;
    libtwolame.so.0) printf libtwolame0 ;;
    libgsm.so.1) printf libgsm1 ;;
    libsoxr.so.0) printf libsoxr0 ;;
    libcodec2.so.1.0) printf libcodec2-1.0 ;;
    libtheoradec.so.1 | libtheoraenc.so.1) printf libtheora0 ;;
    libvpx.so.7) printf libvpx7 ;;
    libaom.so.3) printf libaom3 ;;
    libdav1d.so.6) printf libdav1d6 ;;
    librav1e.so.0) printf librav1e0 ;;
    libSvtAv1Enc.so.1) printf libsvtav1enc1 ;;
    libx264.so.*) printf 'libx264-%s' "${1##*.so.}" ;;
    libx265.so.*) printf 'libx265-%s' "${1##*.so.}" ;;
    libxvidcore.so.4) printf libxvidcore4 ;;
    libzvbi.so.0) printf libzvbi0 ;;
    libsnappy.so.1) printf libsnappy1v5 ;;
    libnuma.so.1) printf libnuma1 ;;
    libmfx.so.1) printf libmfx1 ;;
    libgomp.so.1) printf libgomp1 ;;
    libstdc++.so.6) printf libstdc++6 ;;
    libgcc_s.so.1) printf libgcc-s1 ;;
    libc.so.6 | libm.so.6 | libpthread.so.0 | libdl.so.2 | libresolv.so.2 | librt.so.1) printf libc6 ;;
    libbsd.so.0) printf libbsd0 ;;
    libmd.so.0) printf libmd0 ;;
    libcap.so.2) printf libcap2 ;;
    libselinux.so.1) printf libselinux1 ;;
    libmount.so.1) printf libmount1 ;;
    libblkid.so.1) printf libblkid1 ;;
    libgcrypt.so.20) printf libgcrypt20 ;;
    libgpg-error.so.0) printf libgpg-error0 ;;
    libgssapi_krb5.so.2) printf libgssapi-krb5-2 ;;
    libkrb5.so.3) printf libkrb5-3 ;;
    libk5crypto.so.3) printf libk5crypto3 ;;
    libkrb5support.so.0) printf libkrb5support0 ;;
    libcom_err.so.2) printf libcom-err2 ;;
    libkeyutils.so.1) printf libkeyutils1 ;;
    *) return 1 ;;
    esac
}

check_libraries() {
    command -v ldd >/dev/null 2>&1 || return 0
    missing=$(LC_ALL=C ldd "$HERE/$SAVER_FILE" 2>/dev/null | sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found.*/\1/p' | sort -u)
    [ -n "$missing" ] || return 0
    packages=
    unknown=
    for library in $missing; do
        if package=$(package_of "$library"); then
            case " $packages " in
            *" $package "*) ;;
            *) packages="$packages${packages:+ }$package" ;;
            esac
        else
            unknown="$unknown${unknown:+ }$library"
        fi
    done
    message="The screen saver needs libraries that this computer does not have. Nothing was installed."
    [ -n "$packages" ] && message="$message${NL}Install them with:${NL}    sudo apt install $packages"
    [ -n "$unknown" ] && message="$message${NL}Also missing: $unknown"
    fail "$message"
}
check_libraries

if [ "$UI" != none ]; then
    ask "Install $VERSION_TEXT for $(id -un 2>/dev/null || printf 'this user')?" yes || exit 1
fi

WANT_DESKTOP=no
if [ -n "$DESKTOP_NAME" ]; then
    if [ -n "$DESKTOP_CHOICE" ]; then
        WANT_DESKTOP=$DESKTOP_CHOICE
    elif [ "$UI" != none ]; then
        default=no
        [ "$DESKTOP_DEFAULT" = 1 ] && default=yes
        ask "Add a shortcut to the desktop?" "$default" && WANT_DESKTOP=yes
    fi
fi

# An earlier installation of the same saver goes first, with its own uninstaller,
# so that the XScreenSaver choice it recorded comes back before ours is made.
if [ -f "$STATE_DIR/uninstall.sh" ] && [ -f "$STATE_DIR/state" ]; then
    (cd / && sh "$STATE_DIR/uninstall.sh" --unattended >/dev/null) ||
        fail "The earlier installation of \"$TITLE\" could not be removed."
fi

mkdir -p -- "$SYSTEM_DIR" "$STATE_DIR" "$APPS_DIR" || fail "Cannot create the folders under $DATA_HOME."
STATE=$STATE_DIR/state
{
    printf 'format=1\n'
    printf 'title=%s\n' "$TITLE"
    printf 'saver=%s\n' "$SAVER"
} >"$STATE" || fail "Cannot write $STATE."
record() {
    printf '%s=%s\n' "$1" "$2" >>"$STATE"
}

cp -- "$HERE/$SAVER_FILE" "$SAVER.new$$" && chmod 755 "$SAVER.new$$" && mv -f -- "$SAVER.new$$" "$SAVER" ||
    fail "Cannot copy the screen saver to $SAVER."
cp -- "$0" "$STATE_DIR/uninstall.sh" && chmod 755 "$STATE_DIR/uninstall.sh" || fail "Cannot write the uninstaller."
cp -- "$MANIFEST" "$STATE_DIR/manifest" || fail "Cannot write into $STATE_DIR."
if [ -n "$LICENSE" ] && [ -f "$HERE/$LICENSE" ]; then
    cp -- "$HERE/$LICENSE" "$STATE_DIR/$LICENSE" || fail "Cannot write into $STATE_DIR."
fi
ICON_PATH=preferences-desktop-screensaver
if [ -n "$ICON" ] && [ -f "$HERE/$ICON" ]; then
    cp -- "$HERE/$ICON" "$STATE_DIR/$ICON" || fail "Cannot write into $STATE_DIR."
    ICON_PATH=$STATE_DIR/$ICON
fi
if [ -d "$HERE/images" ]; then
    mkdir -p "$STATE_DIR/images" && cp -- "$HERE"/images/*.bmp "$STATE_DIR/images/" 2>/dev/null
fi
values_of "$MANIFEST" file | while IFS= read -r name; do
    plain_name "$name" || continue
    [ -f "$HERE/files/$name" ] || continue
    mkdir -p "$STATE_DIR/files" && cp -- "$HERE/files/$name" "$STATE_DIR/files/$name"
done

# Menu entries: the saver, and the uninstaller (in a terminal when no dialogs can ask).
UNINSTALL_TERMINAL=true
if command -v zenity >/dev/null 2>&1 || command -v kdialog >/dev/null 2>&1; then
    UNINSTALL_TERMINAL=false
fi
values_of "$MANIFEST" menu | while IFS= read -r name; do
    file=$APPS_DIR/glimmora-saver-$SLUG.desktop
    write_entry "$file" "$name" "$VERSION_TEXT" "$ICON_PATH" false "$SAVER" &&
        printf 'created=%s\n' "$file" >>"$STATE"
    break
done
values_of "$MANIFEST" uninstall_menu | while IFS= read -r name; do
    file=$APPS_DIR/glimmora-saver-$SLUG-uninstall.desktop
    write_entry "$file" "$name" "$VERSION_TEXT" "$ICON_PATH" "$UNINSTALL_TERMINAL" /bin/sh "$STATE_DIR/uninstall.sh" &&
        printf 'created=%s\n' "$file" >>"$STATE"
    break
done
if [ "$WANT_DESKTOP" = yes ]; then
    folder=$(desktop_folder)
    file=$folder/glimmora-saver-$SLUG.desktop
    if mkdir -p -- "$folder" && write_entry "$file" "$DESKTOP_NAME" "$VERSION_TEXT" "$ICON_PATH" false "$SAVER"; then
        chmod 755 "$file"
        record created "$file"
    else
        printf 'Could not add the desktop shortcut in %s.\n' "$folder" >&2
    fi
fi

# The XScreenSaver choice; the file as it was is kept to give it back on removal.
if [ "$SELECT_SAVER" = 1 ]; then
    case $SAVER in
    *\\*) printf 'The saver path holds a backslash; it was not made the XScreenSaver saver.\n' >&2 ;;
    *)
        shown=$(printf '%s' "$TITLE" | tr -d '"\\')
        command=$(xscreensaver_command "$SAVER")
        # The quotes are text: the entry is data for awk, never run by this shell.
        # shellcheck disable=SC2089,SC2090
        XS_ENTRY="\"$shown\" $command"
        XS_MATCH=${command% -root}
        # shellcheck disable=SC2090
        export XS_ENTRY XS_MATCH
        if [ -f "$XSCREENSAVER_FILE" ]; then
            cp -- "$XSCREENSAVER_FILE" "$STATE_DIR/xscreensaver.before" || fail "Cannot keep a copy of $XSCREENSAVER_FILE."
            source_file=$XSCREENSAVER_FILE
        else
            source_file=/dev/null
        fi
        if awk "$XSCREENSAVER_SELECT" <"$source_file" >"$XSCREENSAVER_FILE.new$$"; then
            mv -f -- "$XSCREENSAVER_FILE.new$$" "$XSCREENSAVER_FILE"
            cp -- "$XSCREENSAVER_FILE" "$STATE_DIR/xscreensaver.after"
            record xscreensaver_match "$XS_MATCH"
        else
            rm -f -- "$XSCREENSAVER_FILE.new$$"
            printf 'Could not update %s.\n' "$XSCREENSAVER_FILE" >&2
        fi
        ;;
    esac
fi

done_text="\"$TITLE\" is installed. To remove it, run: $STATE_DIR/uninstall.sh"
if [ "$OFFER_SETTINGS" = 1 ] && [ "$UI" != none ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    for settings in xscreensaver-settings xscreensaver-demo; do
        if command -v "$settings" >/dev/null 2>&1; then
            if ask "$done_text${NL}${NL}Open the screen-saver settings now?" yes; then
                (cd / && nohup "$settings" >/dev/null 2>&1 &)
            fi
            exit 0
        fi
    done
fi
say "$done_text"
exit 0
