#!/usr/bin/env bash
# The demo service and the fault proxy are the demo's and the tests' programs: a default build (what
# a release packs) makes neither, and when asked for by name they land apart from the client's bin/.
set -euo pipefail
build_dir=$1
shift
fail() { echo "$*" >&2; exit 1; }
for program in "$@"; do
    case $program in
        "$build_dir"/bin/*) fail "$program is built beside the client" ;;
    esac
    name=$(basename "$program")
    # Every folder's default target, as the build files list them.
    if grep -E '^build ([^:]*/)?all: phony' "$build_dir/build.ninja" | grep -qF "$name"; then
        fail "a default build makes $name"
    fi
done
echo "the demo's programs stay out of a default build"
