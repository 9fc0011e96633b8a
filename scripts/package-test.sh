#!/usr/bin/env bash
# Builds the Debian package of the whole stack and checks it without installing it on this machine:
#   scripts/package-test.sh [BUILD_DIR]
# With no argument it builds the release tree first; the package is left in <build dir>/package/.
# The checks:
#  - its declared dependencies resolve against this machine's package archive (apt-get --simulate, which
#    changes nothing) and name the packages of the system libraries its programs need;
#  - unpacked into a temporary root (dpkg-deb -x, so the machine stays clean and the package is shown to
#    run from wherever it lies), its camsim serves cameras from its own model files, its optiport-live
#    and linkwell-list find and stream from them, and its serivox and orvista start on them (Qt's
#    offscreen platform), every program with the package's libraries and the package's helper process.
set -euo pipefail
build=${1:+$(realpath "$1")}
cd "$(dirname "$0")/.."

if [[ -z $build ]]; then
    source scripts/simulated_cameras.sh
    build_release
    build=build/release
fi

work=$(mktemp -d /tmp/camerastack-package-XXXXXX)
chmod 700 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/package" >"$work/cpack.log" ||
    { cat "$work/cpack.log"; fail "cpack"; }
debs=("$build"/package/*.deb)
((${#debs[@]} == 1)) || fail "expected one package in $build/package, found ${#debs[@]}"
deb=${debs[0]}
echo "package: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
# The package names of the Depends field, one per line (versions and alternatives taken apart).
depended=$(sed 's/ *([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")

# Every system library a program or library of the package links is provided by a declared dependency.
dpkg-deb -x "$deb" "$work/root"
root=$work/root
while IFS= read -r binary; do
    while IFS= read -r needed; do
        [[ -n $(find "$root" -name "$needed" -print -quit) ]] && continue
        provider=$(ldconfig -p | awk -v name="$needed" '$1 == name && /x86-64/ && !found { print $NF; found = 1 }')
        [[ -n $provider ]] || fail "$(basename "$binary") needs $needed, which this machine does not have"
        # dpkg knows a library under the path its package installed it to: the name or the file it links to.
        owner=$( (dpkg -S "$provider" || dpkg -S "$(readlink -f "$provider")") 2>/dev/null | sed -n '1s/:.*//p')
        grep -qxF "$owner" <<<"$depended" ||
            fail "$(basename "$binary") needs $needed of $owner, which the package does not depend on"
    done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print)
apt-get install --simulate --no-install-recommends "$(readlink -f "$deb")" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "the package's dependencies do not resolve"; }

usr=$root/usr
libdir=$(dirname "$(find "$usr" -name 'liboptiport.so.*' -type f -print -quit)")
models=$usr/share/camerastack/models

# Cameras from the package: two USB cameras served by its camsim, one IEEE 1394 camera of its models.
export LINKWELL_RUNTIME_DIR=$work/runtime LINKWELL_PAUSE_SCALE=0 QT_QPA_PLATFORM=offscreen
unset LINKWELL_DEVICE_DIR LINKWELL_TRACE
mkdir -m 700 "$LINKWELL_RUNTIME_DIR"
export FIREWELL_CAMERAS=$models/firewell/colour-cf200.json
"$usr/bin/camsim" "$models/camsim/colour.json" "$models/camsim/mono.json" >/dev/null &
pids+=($!)
for _ in $(seq 400); do
    (($(find "$LINKWELL_RUNTIME_DIR/devices" -type s 2>/dev/null | wc -l) == 2)) && break
    sleep 0.05
done
(($(find "$LINKWELL_RUNTIME_DIR/devices" -type s 2>/dev/null | wc -l) == 2)) || fail "the package's camsim serves no cameras"

"$usr/bin/linkwell-list" >"$work/list" || { cat "$work/list"; fail "linkwell-list"; }
grep -q "^2 camera(s) listed" "$work/list" || { cat "$work/list"; fail "linkwell-list did not list both USB cameras"; }
"$usr/bin/optiport-live" 1 >"$work/live" || { cat "$work/live"; fail "optiport-live"; }
cat "$work/live"
(($(grep -c "frames" "$work/live") == 3)) || fail "optiport-live did not stream from all three cameras"

# The processes whose program is the given file.
processes_of() {
    for exe in /proc/[0-9]*/exe; do
        [[ $(readlink "$exe" 2>/dev/null) == "$1" ]] && basename "$(dirname "$exe")"
    done
    return 0
}

# The Qt programs stay up on their windows: each has started once it runs with the package's camera API
# loaded and the package's helper process hosts the USB library. Orvista, which opens and streams the
# first camera on its own, must then still be running a moment later and end cleanly on SIGTERM.
helper=$(readlink -f "$libdir/camerastack/linkwell-run")
start_qt_program() {
    local name=$1 pid
    "$usr/bin/$name" &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 400); do
        kill -0 "$pid" 2>/dev/null || fail "$name ended at start"
        grep -qF "$libdir/liboptiport.so" "/proc/$pid/maps" && [[ -n $(processes_of "$helper") ]] && break
        sleep 0.05
    done
    grep -qF "$libdir/liboptiport.so" "/proc/$pid/maps" || fail "$name did not load the package's liboptiport"
    [[ -n $(processes_of "$helper") ]] || fail "the package's helper process did not start"
    started=$pid
}
start_qt_program serivox
kill "$started"
wait "$started" 2>/dev/null || true
start_qt_program orvista
sleep 2
kill -0 "$started" 2>/dev/null || fail "orvista ended while its camera streamed"
kill -TERM "$started"
wait "$started" || fail "orvista did not end cleanly on SIGTERM"
# The helper ends by itself once no application is left (it checks them periodically); it is stopped
# here if it is still there after that.
for _ in $(seq 200); do
    [[ -z $(processes_of "$helper") ]] && break
    sleep 0.05
done
for pid in $(processes_of "$helper"); do
    kill "$pid" 2>/dev/null || true
done
echo "package test passed"
