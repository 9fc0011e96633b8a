#!/bin/sh
# Runs the given command with LINKWELL_RUNTIME_DIR set to a fresh private directory, removed afterwards.
# For programs that link liboptiport.so: the library attaches to the runtime directory as it loads,
# before the program could choose a directory of its own.
base=$(mktemp -d) || exit 1
# Removed however the script ends, also when the test run kills it on a timeout.
trap 'rm -rf "$base"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
chmod 700 "$base"
LINKWELL_RUNTIME_DIR="$base/runtime" "$@"
