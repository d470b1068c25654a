#!/usr/bin/env bash
# The release packages of the build under test, installed and used as a user would, then
# removed without a trace:
#   the .deb with apt-get: halcyra-host validate on /usr/lib/vst3 and /usr/lib/lv2 (by URI),
#     Ardour on those system copies, the Standalone started from its menu entry; apt-get remove
#     and purge leave none of the package's files;
#   the archive's install.sh into a HOME of its own: validated there, and --uninstall leaves the
#     HOME as it was.
# Installing system-wide needs root (CI runs the tests as root); otherwise the test is skipped.
# Usage: package_install.sh BUILD_DIR HOST_TESTS_DIR
set -euo pipefail

build="$(cd "$1" && pwd)"
tests="$(cd "$2" && pwd)"
skip=77
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: installing the .deb system-wide needs root; run the tests as root (as CI does) to check the packages"
    exit $skip
fi
for tool in apt-get dpkg cpack xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is missing (scripts/setup.sh installs it)"; exit $skip; }
done

name=wexo-halcyra
uri="https://wexo.example/plugins/halcyra"
vst3=/usr/lib/vst3/Wexo-Halcyra.vst3
lv2=/usr/lib/lv2/Wexo-Halcyra.lv2
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)
work="$(mktemp -d "${TMPDIR:-/tmp}/wexo-package-test.XXXXXX")"
installed=0
app=""
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    # Never left installed, whatever failed.
    if [ "$installed" = 1 ]; then
        "${apt[@]}" purge "$name" >/dev/null 2>&1 || dpkg --purge "$name" >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
step() { echo "--- $*"; }

# A copy installed already (by a user or a test elsewhere on this machine) would be removed by
# this test, or found instead of the package's.
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"; then
    fail "$name is installed on this machine already; remove it first (apt-get remove $name)"
fi
for other in /usr/lib/vst3 /usr/local/lib/vst3 /usr/lib/lv2 /usr/local/lib/lv2; do
    [ ! -e "$other/Wexo-Halcyra.${other##*/}" ] || fail "$other/Wexo-Halcyra.${other##*/} exists, outside any package"
done

# ---- Packed from this build, as scripts/package.sh packs a release ----
step "packing the build with CPack"
cpack --config "$build/CPackConfig.cmake" -B "$work/dist" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=("$work"/dist/"$name"_*_*.deb)
archive=("$work"/dist/Wexo-Halcyra-*-linux-*.tar.gz)
[ -f "${deb[0]}" ] && [ -f "${archive[0]}" ] || { ls "$work/dist"; fail "the two packages are not both there"; }
echo "${deb[0]##*/}, ${archive[0]##*/}"
version="$(dpkg-deb -f "${deb[0]}" Version)"

# Each check runs with an empty HOME, as a new user's: nothing but the installed copies to find.
fresh_home() {
    rm -rf "$work/home"
    mkdir "$work/home"
    export HOME="$work/home"
}
validate() { # validate WHAT [HOST]
    local report
    report=$("${2:-halcyra-host}" validate --plugin "$1" 2>&1) || { echo "$report"; fail "validate $1"; }
    echo "validate $1: $(tail -n 1 <<<"$report")"
}
unset LV2_PATH

# ---- The .deb, system-wide: installed for as short a time as the checks take ----
step "apt-get install ./${deb[0]##*/}"
since=$SECONDS
installed=1
(cd "$work/dist" && "${apt[@]}" install "./${deb[0]##*/}") > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
dpkg -L "$name" > "$work/files"

fresh_home
[ "$(command -v halcyra-host)" = /usr/bin/halcyra-host ] || fail "halcyra-host is not /usr/bin/halcyra-host"
[ "$(halcyra-host --version)" = "halcyra-host $version" ] || fail "halcyra-host --version says $(halcyra-host --version), the package $version"
validate "$vst3"
validate "$uri"

step "Ardour on the installed copies"
for format in vst3 lv2; do
    bundle="$vst3"
    [ "$format" = lv2 ] && bundle="$lv2"
    fresh_home
    "$tests/ardour/run.sh" --system "$format" "$bundle" > "$work/ardour.log" 2>&1 || { cat "$work/ardour.log"; fail "Ardour, $format"; }
    echo "Ardour $format: $(tail -n 1 "$work/ardour.log")"
done

step "the Standalone from its menu entry"
fresh_home
entry=/usr/share/applications/$name.desktop
command="$(sed -n 's/^Exec=//p' "$entry" | sed 's/ *%[fFuUdDnNickvm]//g')"
[ -n "$command" ] || fail "no Exec line in $entry"
# The command as a desktop runs it: through PATH, which holds /usr/bin.
sh -c "exec $command" > "$work/app.log" 2>&1 &
app=$!
window=""
for _ in $(seq 1 150); do
    window=$(xdotool search --name '^Wexo-Halcyra$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' && break
    window=""
    kill -0 "$app" 2>/dev/null || { cat "$work/app.log"; fail "'$command' ended before showing its window"; }
    sleep 0.1
done
[ -n "$window" ] || fail "'$command' showed no window within 15 s"
[ "$(readlink "/proc/$app/exe")" = /usr/bin/$name ] || fail "the app running is $(readlink "/proc/$app/exe"), not /usr/bin/$name"
echo "'$command' ($(readlink "/proc/$app/exe")) shows its window"
kill "$app"
for _ in $(seq 1 50); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -9 "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=""

step "apt-get remove, then purge"
"${apt[@]}" remove "$name" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
# apt no longer knows a package from a file once it is removed; dpkg purges what may be left.
dpkg --purge "$name" >> "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "dpkg --purge"; }
dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "not-installed" \
    || ! dpkg-query -W "$name" >/dev/null 2>&1 || fail "dpkg still knows $name: $(dpkg-query -W -f='${Status}' "$name")"
installed=0
echo "installed for $((SECONDS - since)) s"
left=()
while IFS= read -r path; do
    # Folders other packages share (/usr/bin, /usr/share/icons/hicolor/…) stay; nothing of ours.
    if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == *[Ww]exo* ]]; }; then
        left+=("$path")
    fi
done < "$work/files"
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"
echo "nothing of its $(wc -l < "$work/files") paths left"

# ---- The archive, into a HOME of its own ----
step "the archive's install.sh"
fresh_home
# A HOME in use: other plug-ins and programs there must stay as they are.
mkdir -p "$HOME/.lv2/Other.lv2" "$HOME/.local/bin" "$HOME/.local/share/applications"
echo "other" > "$HOME/.lv2/Other.lv2/manifest.ttl"
echo "other" > "$HOME/.local/bin/other"
# Every path with its type and mode, and each file's size (a folder's own size may not shrink).
listing() { (cd "$HOME" && find . \( -type f -printf '%p %y %m %s\n' \) -o -printf '%p %y %m\n' | LC_ALL=C sort); }
listing > "$work/before"
mkdir "$work/unpacked"
tar -xzf "${archive[0]}" -C "$work/unpacked"
folder=("$work"/unpacked/*)
[ ${#folder[@]} -eq 1 ] && [ "${folder[0]##*/}" = "$(basename "${archive[0]}" .tar.gz)" ] || fail "the archive does not hold one folder named as itself"
"${folder[0]}/install.sh" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install.sh"; }
for path in .vst3/Wexo-Halcyra.vst3 .lv2/Wexo-Halcyra.lv2 .local/bin/$name .local/bin/halcyra-host \
    .local/share/applications/$name.desktop .local/share/icons/hicolor/48x48/apps/$name.png; do
    [ -e "$HOME/$path" ] || fail "install.sh did not install ~/$path"
done
# The validator's own caches go elsewhere, so that the listing shows what install.sh leaves.
XDG_CACHE_HOME="$work/cache" validate "$HOME/.vst3/Wexo-Halcyra.vst3" "$HOME/.local/bin/halcyra-host"
XDG_CACHE_HOME="$work/cache" validate "$uri" "$HOME/.local/bin/halcyra-host"
"${folder[0]}/install.sh" --uninstall > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install.sh --uninstall"; }
listing > "$work/after"
diff "$work/before" "$work/after" || fail "the HOME differs after install.sh --uninstall (< before, > after)"
echo "install.sh --uninstall: the HOME is as it was"
echo "package_install: all passed"
