#!/usr/bin/env bash
# Installs Wexo-Halcyra from this folder, or removes it again.
#
#   ./install.sh              for you alone: ~/.vst3, ~/.lv2 and ~/.local (bin, applications, icons)
#   ./install.sh --system     for every user (as root): /usr/local/lib/vst3, /usr/local/lib/lv2, /usr/local
#   ./install.sh --uninstall  (with --system for the system copy) removes what it installed
#
# What it installs, and every folder it had to make, is noted in a list next to it
# (<prefix>/share/wexo-halcyra/installed); --uninstall removes exactly those, and the folders
# only when nothing else is left in them.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
system=0 uninstall=0
for arg in "$@"; do
    case "$arg" in
        --system) system=1 ;;
        --uninstall) uninstall=1 ;;
        -h|--help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "install.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
    esac
done

if [ "$system" = 1 ]; then
    [ "$(id -u)" -eq 0 ] || { echo "install.sh: --system needs root (sudo ./install.sh --system)" >&2; exit 1; }
    prefix=/usr/local vst3=/usr/local/lib/vst3 lv2=/usr/local/lib/lv2
else
    : "${HOME:?install.sh: HOME is not set}"
    prefix="$HOME/.local" vst3="$HOME/.vst3" lv2="$HOME/.lv2"
fi
record="$prefix/share/wexo-halcyra/installed"
name=wexo-halcyra

remove_recorded() {
    [ -f "$record" ] || return 0
    local kind path dirs=()
    while IFS=' ' read -r kind path; do
        case "$kind" in
            file) rm -rf -- "$path" ;;
            dir) dirs+=("$path") ;;
        esac
    done < "$record"
    rm -f -- "$record"
    # Newest first: a folder goes only once what it held has gone, and only if it is empty.
    local i
    for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
        rmdir -- "${dirs[i]}" 2>/dev/null || true
    done
}

if [ "$uninstall" = 1 ]; then
    if [ ! -f "$record" ]; then
        echo "Nothing to remove: no Wexo-Halcyra installed by install.sh under $prefix"
        exit 0
    fi
    remove_recorded
    echo "Removed Wexo-Halcyra from $vst3, $lv2 and $prefix"
    exit 0
fi

for part in Wexo-Halcyra.vst3 Wexo-Halcyra.lv2 "$name" halcyra-host "desktop/$name.desktop"; do
    [ -e "$here/$part" ] || { echo "install.sh: $here/$part is missing; run it from the unpacked archive" >&2; exit 1; }
done

# An earlier install is replaced whole, so nothing of it stays behind.
remove_recorded

made=()
# Makes a folder and each missing parent, noting each one made.
folder() {
    local missing=() d="$1"
    while [ ! -d "$d" ]; do
        missing=("$d" "${missing[@]}")
        d="$(dirname "$d")"
    done
    for d in "${missing[@]}"; do
        mkdir -- "$d"
        made+=("$d")
    done
}
installed=()
put() { # put SOURCE FOLDER [NAME]
    local target="$2/${3:-$(basename "$1")}"
    folder "$2"
    rm -rf -- "$target"
    cp -R -- "$1" "$target"
    installed+=("$target")
}

put "$here/Wexo-Halcyra.vst3" "$vst3"
put "$here/Wexo-Halcyra.lv2" "$lv2"
put "$here/$name" "$prefix/bin"
put "$here/halcyra-host" "$prefix/bin"
for icon in "$here"/desktop/icons/hicolor/*/apps/"$name.png"; do
    size="$(basename "$(dirname "$(dirname "$icon")")")"
    put "$icon" "$prefix/share/icons/hicolor/$size/apps"
done
# The menu entry starts the app by its full path: ~/.local/bin is not on every PATH.
folder "$prefix/share/applications"
entry="$prefix/share/applications/$name.desktop"
sed "s|^Exec=.*|Exec=\"$prefix/bin/$name\"|" "$here/desktop/$name.desktop" > "$entry"
installed+=("$entry")

folder "$(dirname "$record")"
{
    for d in "${made[@]}"; do printf 'dir %s\n' "$d"; done
    for f in "${installed[@]}"; do printf 'file %s\n' "$f"; done
} > "$record"

echo "Installed Wexo-Halcyra:"
echo "  VST3        $vst3/Wexo-Halcyra.vst3"
echo "  LV2         $lv2/Wexo-Halcyra.lv2"
echo "  Standalone  $prefix/bin/$name (and in your applications menu)"
echo "  Tool        $prefix/bin/halcyra-host"
echo "In your DAW, rescan plug-ins and put Wexo-Halcyra on a MIDI track before a synth."
again=(--uninstall)
[ "$system" = 1 ] && again+=(--system)
echo "To remove it: $0 ${again[*]}"
