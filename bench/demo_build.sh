# Shared part of bench/startup and bench/day_use, which run the client as users start it against the
# demo service: an optimised production build whose API hosts are the benchmark's own HTTPS service
# on 127.0.0.1, a throwaway session bus with an unlocked keyring for the system credential store, and
# for xcb an Xvfb display. Sourced, not run.
#
#   BUILD_DIR (build-bench), BENCH_DEMO_PORT (18600) and BENCH_DISPLAY (:99) may be set.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$repo_root/build-bench}
source "$repo_root/scripts/setup.sh"

# The demo's sign-in decrypts with the repository's key (tests/service/keys).
export APP_TEST_SOURCE_DIR=$repo_root
bench_port=${BENCH_DEMO_PORT:-18600}
bench_display=${BENCH_DISPLAY:-:99}
bench_xvfb_pid=""

# Configures the build folder for the benchmarks and builds the given targets.
bench_build() {
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAPP_ENV=prod \
        -DAPP_TEST_API_HOST="127.0.0.1:$bench_port" -DAPP_PROD_API_HOST="127.0.0.1:$bench_port" \
        -DAPP_REQUEST_LOG=OFF >/dev/null
    cmake --build "$build_dir" --target "$@"
}

bench_stop_display() {
    if [ -n "$bench_xvfb_pid" ]; then
        kill "$bench_xvfb_pid" 2>/dev/null || true
        wait "$bench_xvfb_pid" 2>/dev/null || true
        bench_xvfb_pid=""
    fi
}

# Runs the command on the platform (xcb or offscreen) inside the keyring sandbox.
bench_run_on() {
    local platform=$1
    shift
    if [ "$platform" = xcb ] && [ -z "$bench_xvfb_pid" ]; then
        Xvfb "$bench_display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        bench_xvfb_pid=$!
        trap bench_stop_display EXIT
        for _ in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X${bench_display#:}" ] && break
            sleep 0.1
        done
        sleep 0.2
        if ! kill -0 "$bench_xvfb_pid" 2>/dev/null; then
            echo "Xvfb could not start on $bench_display (in use? set BENCH_DISPLAY)" >&2
            return 1
        fi
    fi
    DISPLAY="$bench_display" QT_QPA_PLATFORM="$platform" run_with_keyring "$@"
}
