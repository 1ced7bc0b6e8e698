#!/usr/bin/env bash
# A test program whose wine server dies under it is run again in a fresh prefix with a server of its
# own, and its own result decides: a crash of wine is no failure of tests that pass. Wine is a
# stand-in here whose server "crashes" in the shared prefix.
set -euo pipefail
repo_root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }
mkdir -p "$work/bin" "$work/prefix" "$work/toolchain/bin"
echo 'WINE REGISTRY Version 2' >"$work/prefix/user.reg"
cat >"$work/bin/wine" <<STUB
#!/bin/bash
echo "\$WINEPREFIX" >>"$work/prefixes"
if [ "\$WINEPREFIX" = "$work/prefix" ]; then
    echo "wine client error:0: wineserver crashed" >&2
    exec sleep 600
fi
# Qt Test's output, to the file named by "-o Z:FILE,txt".
for argument; do
    case \$argument in
        Z:*,txt) file=\${argument#Z:}; file=\${file%,txt} ;;
    esac
done
printf 'PASS   : TestX::a()\\nTotals: 1 passed, 0 failed, 0 skipped, 0 blacklisted, 5ms\\n********* Finished testing of TestX *********\\n' >"\$file"
exit 0
STUB
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/wine" "$work/bin/wineserver"
start=$(date +%s)
status=0
PATH="$work/bin:$PATH" APP_WINE_PREFIX="$work/prefix" APP_WINDOWS_TOOLCHAIN="$work/toolchain" \
    "$repo_root/cmake/windows/wine_run" "$work/tests_x.exe" >"$work/out" 2>"$work/err" || status=$?
[ $status -eq 0 ] || fail "exit $status: $(cat "$work/out" "$work/err")"
grep -q '^Totals: 1 passed, 0 failed' "$work/out" || fail "no totals: $(cat "$work/out")"
grep -q "server died" "$work/err" || fail "the crash was not reported: $(cat "$work/err")"
[ $(($(date +%s) - start)) -lt 30 ] || fail "took $(($(date +%s) - start)) s: the crash was not seen"
[ "$(wc -l <"$work/prefixes")" -eq 2 ] || fail "not run twice: $(cat "$work/prefixes")"
fresh=$(sed -n 2p "$work/prefixes")
[ "$fresh" != "$work/prefix" ] || fail "run again in the prefix of the dead server"
[ ! -e "$fresh" ] || fail "the fresh prefix $fresh was left behind"
echo "a dead wine server costs a run, not the result"
