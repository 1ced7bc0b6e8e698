#!/usr/bin/env bash
# scripts/windows-test started under a held lock leaves, when it returns (its tests passed, failed or
# it was interrupted), no wine process running and the lock free. Wine is a stand-in here whose
# background services, like wine's own, outlive the server's end and keep what they were given open.
set -euo pipefail
repo_root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine-cleanup.XXXXXX")
# The stand-ins still running, of those the stand-in wine started.
stand_ins() {
    local pid
    for pid in $(cat "$work/started" 2>/dev/null); do
        # An ended one whose parent has not reaped it yet holds nothing.
        case $(ps -o stat= -p "$pid" 2>/dev/null) in
            '' | Z*) ;;
            *) echo "$pid" ;;
        esac
    done
}
trap 'kill -9 $(stand_ins) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

clone=$work/clone
mkdir -p "$clone/scripts" "$clone/cmake/windows" "$work/bin"
cp "$repo_root/scripts/windows-test" "$repo_root/scripts/setup.sh" "$clone/scripts/"
cp "$repo_root/cmake/windows/wine_prefix.sh" "$clone/cmake/windows/"
# The build: a configured folder and a prefix made before.
cat >"$clone/scripts/windows-check" <<'STUB'
#!/bin/sh
mkdir -p "$1/wine-prefix"
touch "$1/wine-prefix/.corvane-ready"
echo "APP_WINDOWS_TOOLCHAIN:PATH=/toolchain" >"$1/CMakeCache.txt"
STUB
# Long-lived wine processes: a server, and services that a first program starts.
for name in wineserver64 winedevice.exe; do
    cp "$(command -v sleep)" "$work/bin/$name"
done
cat >"$work/bin/wineserver" <<STUB
#!/bin/sh
case \$1 in
    -p) setsid "$work/bin/wineserver64" 600 </dev/null >/dev/null 2>&1 &
        echo \$! >"$work/server.pid"
        echo \$! >>"$work/started" ;;
    -k) [ -f "$work/server.pid" ] && kill "\$(cat "$work/server.pid")" 2>/dev/null ;;
esac
exit 0
STUB
cat >"$work/bin/wine" <<STUB
#!/bin/sh
for i in 1 2 3; do
    setsid "$work/bin/winedevice.exe" 600 >/dev/null 2>&1 &
    echo \$! >>"$work/started"
done
touch "$work/services-started"
exit 0
STUB
cat >"$work/bin/ctest" <<STUB
#!/bin/sh
case \$STAND_IN_TESTS in
    pass) exit 0 ;;
    fail) exit 8 ;;
    hang) sleep 600 ;;
esac
STUB
chmod +x "$clone/scripts/windows-check" "$work/bin/wineserver" "$work/bin/wine" "$work/bin/ctest"

lock=$work/lock
for outcome in pass fail hang; do
    rm -f "$work/services-started"
    (
        export PATH="$work/bin:$PATH" STAND_IN_TESTS=$outcome
        exec 9>"$lock"
        flock 9
        exec "$clone/scripts/windows-test" >"$work/output" 2>&1
    ) &
    runner=$!
    if [ "$outcome" = hang ]; then
        for _ in $(seq 1 100); do
            [ -e "$work/services-started" ] && break
            sleep 0.1
        done
        sleep 0.5
        kill -TERM "$runner"
    fi
    status=0
    wait "$runner" || status=$?
    case $outcome in
        pass) [ $status -eq 0 ] || fail "passed tests, yet exit $status: $(cat "$work/output")" ;;
        fail) [ $status -eq 8 ] || fail "failed tests, yet exit $status: $(cat "$work/output")" ;;
        hang) [ $status -ne 0 ] || fail "interrupted, yet exit 0" ;;
    esac
    left=$(stand_ins)
    [ -z "$left" ] || fail "$outcome: wine processes left: $(ps -o pid,args -p $(echo $left | tr ' ' ,))"
    flock -n "$lock" true || fail "$outcome: the caller's lock is still held"
done
echo "nothing of wine outlives the run"
