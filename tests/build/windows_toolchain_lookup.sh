#!/usr/bin/env bash
# The Windows toolchain as a fresh clone with no shared folder beside it finds it: a folder unpacked
# before from the pinned archive is taken from the cache by that archive's hash alone; with nothing
# anywhere, one message names what was looked for and the two ways on; --help prints the usage only.
set -euo pipefail
repo_root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-toolchain-lookup.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A clone of its own, with nothing named shared beside it or above it.
mkdir -p "$work/far/away/clone/scripts"
cp "$repo_root/scripts/windows-toolchain" "$work/far/away/clone/scripts/"
script="$work/far/away/clone/scripts/windows-toolchain"
export WINDOWS_TOOLCHAIN_CACHE="$work/cache"
unset WINDOWS_TOOLCHAIN_ARCHIVE WINDOWS_SOURCES_DIR
fail() { echo "$*" >&2; exit 1; }

help=$("$script" --help)
grep -q -- '--from-source' <<<"$help" || fail "--help shows no usage: $help"
if grep -q 'set -' <<<"$help"; then fail "--help shows the script's own lines: $help"; fi

status=0
"$script" >"$work/out" 2>"$work/err" || status=$?
[ $status -eq 1 ] || fail "nothing to be found, yet exit $status"
[ ! -s "$work/out" ] || fail "nothing found, yet it printed: $(cat "$work/out")"
[ "$(grep -c '^windows-toolchain:' "$work/err")" -eq 1 ] || fail "not one message: $(cat "$work/err")"
for said in 'WINDOWS_TOOLCHAIN_ARCHIVE=<file>' '--from-source' 'windows-toolchain/' 'windows-sources/' \
    "$WINDOWS_TOOLCHAIN_CACHE/"; do
    grep -qF -- "$said" "$work/err" || fail "the message does not say $said: $(cat "$work/err")"
done

# The cache folder the message named, as an earlier unpacking of the pinned archive left it.
folder=$(grep -o "$WINDOWS_TOOLCHAIN_CACHE/[^ ]*" "$work/err" | head -n 1)
mkdir -p "$folder"
touch "$folder/.complete"
found=$("$script" 2>"$work/err") || fail "the unpacked folder was not found: $(cat "$work/err")"
[ "$(tail -n 1 <<<"$found")" = "$folder" ] || fail "found $found, not $folder"
echo "toolchain lookup holds"
