#!/usr/bin/env bash
# The installed SDK, as an application developer meets it: installs the build tree into a temporary
# prefix, checks the layout, builds the example against the prefix with find_package and with pkg-config,
# and runs both builds on simulated cameras served by the installed camsim from the installed model files
# (the CMake build on a USB camera, the pkg-config build on the IEEE 1394 camera).
#   install_test.sh BUILD_DIR EXAMPLE_DIR C_COMPILER C_FLAGS LINKER_FLAGS
# The compiler flags are the build tree's own: a sanitizer build needs the example instrumented too.
set -euo pipefail
build=$1 example=$2 compiler=$3 cflags=$4 ldflags=$5

work=$(mktemp -d /tmp/camerastack-install-XXXXXX)
chmod 700 "$work"
prefix=$work/prefix
camsim_pid=
cleanup() {
    [[ -n $camsim_pid ]] && { kill "$camsim_pid" 2>/dev/null || true; wait "$camsim_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(sed -n 's/^libdir=\${prefix}\///p' "$prefix"/lib*/pkgconfig/optiport.pc)
[[ -n $libdir ]] || fail "no optiport.pc with a libdir"

# Layout: the libraries under their versioned sonames, the helper in the project's folder beside them,
# the headers, the programs and the model files.
for library in optiport linkwell firewell refinex camplatform; do
    matches=("$prefix/$libdir"/lib$library.so.[0-9])
    [[ -e ${matches[0]} ]] || fail "lib$library.so.<major> is not in $libdir"
    soname=$(readelf -d "${matches[0]}" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    [[ $soname == "$(basename "${matches[0]}")" ]] || fail "lib$library's soname is '$soname'"
done
for file in "$libdir/camerastack/linkwell-run" include/optiport/optiport.h include/linkwell/linkwell.h \
    include/firewell/firewell.h include/refinex/refinex.h bin/camsim bin/optiport-live bin/linkwell-list bin/serivox \
    share/camerastack/models/camsim/colour.json share/camerastack/models/firewell/colour-cf200.json \
    "$libdir/cmake/Optiport/OptiportConfig.cmake"; do
    [[ -e $prefix/$file ]] || fail "$file is not installed"
done

# No installed library names the build tree or the prefix: they find their helper, their backends and
# each other relative to their own file. (Debug information is left out: it names the sources.)
for library in "$prefix/$libdir"/*.so.*.* "$prefix/$libdir/camerastack"/*; do
    objcopy --strip-debug "$library" "$work/stripped"
    for path in "$build" "$prefix"; do
        ! grep -qF "$path" "$work/stripped" || fail "$(basename "$library") names $path"
    done
done

# The example, both ways.
cmake -S "$example" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$compiler" \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086 # the flags are word lists
"$compiler" $cflags -o "$work/pkg-config-example" "$example/optiport_example.c" \
    $(pkg-config --cflags --libs optiport) -Wl,-rpath,"$(pkg-config --variable=libdir optiport)" $ldflags

# Simulated cameras from the installed prefix, in a runtime directory of the test's own.
export LINKWELL_RUNTIME_DIR=$work/runtime LINKWELL_PAUSE_SCALE=0 LINKWELL_TRACE=$work/trace
mkdir -m 700 "$LINKWELL_RUNTIME_DIR"
unset LINKWELL_DEVICE_DIR
export FIREWELL_CAMERAS=$prefix/share/camerastack/models/firewell/colour-cf200.json
"$prefix/bin/camsim" "$prefix/share/camerastack/models/camsim/mono.json" >/dev/null &
camsim_pid=$!
for _ in $(seq 400); do
    [[ -S $LINKWELL_RUNTIME_DIR/devices/cam-0001 ]] && break
    kill -0 "$camsim_pid" 2>/dev/null || fail "the installed camsim did not start"
    sleep 0.05
done
[[ -S $LINKWELL_RUNTIME_DIR/devices/cam-0001 ]] || fail "the installed camsim serves no camera"

# The picture must be a BMP of the size its header gives and show more than one grey.
check_picture() {
    python3 - "$1" "$2" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
size, offset = struct.unpack_from("<2xI4xI", data)
width, height, planes, bits = struct.unpack_from("<4xiiHH", data, 14)
row = (width * bits // 8 + 3) & ~3
assert data[:2] == b"BM" and size == len(data) == offset + row * height, "not a whole BMP"
assert bits == int(sys.argv[2]), f"{bits} bits per pixel, expected {sys.argv[2]}"
assert len(set(data[offset:])) > 2, "a flat picture"
EOF
}

run_example() {
    local program=$1 camera=$2 bits=$3 picture=$work/picture-$2.bmp
    "$program" "$picture" "$camera" >"$work/output" 2>&1 || { cat "$work/output"; fail "$program on camera $camera"; }
    grep -q "^2 camera(s)" "$work/output" || { cat "$work/output"; fail "$program did not list both cameras"; }
    check_picture "$picture" "$bits" || fail "$program saved no proper picture of camera $camera"
}
run_example "$work/cmake-build/optiport-example" 1 8
run_example "$work/pkg-config-example" 0 24

# The libraries' helper ran from its installed place (it traces once it hosts the library's thread).
for _ in $(seq 200); do
    grep -q "DLLThread\|SharedData->g_hWnd" "$LINKWELL_TRACE" 2>/dev/null && exit 0
    sleep 0.05
done
fail "the helper process never ran (no helper trace in $LINKWELL_TRACE)"
