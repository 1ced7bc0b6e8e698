#!/usr/bin/env bash
# scripts/windows-run with no X server to show the client on says so and stops at once, before it
# builds anything, instead of waiting for one for good.
set -euo pipefail
repo_root=$1
fail() { echo "$*" >&2; exit 1; }
# A display number no server uses.
number=4000
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
done
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-windows-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
for display in ":$number" "unset"; do
    status=0
    if [ "$display" = unset ]; then
        env -u DISPLAY WINDOWS_DEMO_BUILD_DIR="$work/build" timeout 30 "$repo_root/scripts/windows-run" \
            >"$work/out" 2>"$work/err" || status=$?
    else
        DISPLAY=$display WINDOWS_DEMO_BUILD_DIR="$work/build" timeout 30 "$repo_root/scripts/windows-run" \
            >"$work/out" 2>"$work/err" || status=$?
    fi
    [ $status -eq 1 ] || fail "DISPLAY $display: exit $status: $(cat "$work/err")"
    grep -q "DISPLAY" "$work/err" || fail "DISPLAY $display: the message does not name DISPLAY: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "DISPLAY $display: not one line: $(cat "$work/err")"
    [ ! -e "$work/build" ] || fail "DISPLAY $display: it built before it looked"
done
echo "no display, no wait"
