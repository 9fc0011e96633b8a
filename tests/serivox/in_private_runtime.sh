#!/bin/sh
# Runs the given command with LINKWELL_RUNTIME_DIR set to a fresh private directory, removed afterwards.
# For programs that link liboptiport.so: the library attaches to the runtime directory as it loads,
# before the program could choose a directory of its own.
base=$(mktemp -d) || exit 1
chmod 700 "$base"
LINKWELL_RUNTIME_DIR="$base/runtime" "$@"
status=$?
rm -rf "$base"
exit $status
