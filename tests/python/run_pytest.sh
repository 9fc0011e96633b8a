#!/usr/bin/env bash
# Installs the optiport Python package from python/ into a private environment of the build tree (pip,
# offline, over Debian's Python packages) and runs its tests under pytest against that tree's libraries.
#   tests/python/run_pytest.sh [BUILD_TREE] [pytest arguments...]   (default build/debug)
# The debug tree's libraries carry AddressSanitizer, whose runtime must come first in a program built
# without it: it is preloaded into Python, with the leak check off (Python keeps memory to its end).
# pytest's "no tests ran" (exit 5) fails the run like any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/debug}
shift || true
venv=$build/python-venv
if [[ ! -x $venv/bin/python ]]; then
    /usr/bin/python3 -m venv --system-site-packages "$venv"
fi
"$venv/bin/pip" install --no-build-isolation --no-index --quiet ./python

export OPTIPORT_LIBRARY=$PWD/$build/optiport/liboptiport.so
export CAMSIM_PYSHIM=$PWD/$build/tests/python/libcamsim_pyshim.so
export PYTHONDONTWRITEBYTECODE=1
preload=
if [[ $(nm -D "$OPTIPORT_LIBRARY") == *__asan_init* ]]; then
    preload=$(gcc -print-file-name=libasan.so)
fi
status=0
LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 \
    "$venv/bin/python" -m pytest -q -p no:cacheprovider tests/python "$@" || status=$?
if ((status == 5)); then
    echo "tests/python: pytest found no tests" >&2
fi
exit "$status"
