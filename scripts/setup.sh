# Shared set-up of scripts/test and scripts/run: packages, configure, build.
# Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$repo_root/build}

packages=(
    cmake ninja-build g++ pkg-config ccache lld clang-format python3 clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qt6-svg-dev
    qcoro-qt6-dev qtkeychain-qt6-dev
    libxlsxwriter-dev libzip-dev libssl-dev libgmp-dev nlohmann-json3-dev libcpp-httplib-dev
    gnome-keyring dbus dbus-x11 openssl python3-openpyxl
    fonts-noto-cjk fonts-material-design-icons-iconfont xvfb xauth qt6-translations-l10n
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev llvm wine wine64 fonts-dejavu-core xz-utils
)

install_packages() {
    local missing=()
    local p
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    if [ ! -f "$build_dir/build.ninja" ]; then
        cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} "$@"
    fi
    if [ "${CI:-}" = "true" ]; then
        build_failing_on_warnings "$build_dir"
    else
        cmake --build "$build_dir"
    fi
}

# CI fails on any compiler warning (arguments: the build folder, then any of cmake --build's). It reads them from the build's output rather than adding
# -Werror, so that CI compiles with the very commands of a developer's build and takes their objects
# from ccache, which repeats a cached compile's warnings.
build_failing_on_warnings() {
    local log="$1/build-output.txt"
    cmake --build "$@" 2>&1 | tee "$log"
    # A compiler warning names its flag ("warning: … [-Wunused-variable]"); moc's notes do not.
    if grep -q 'warning: .*\[-W' "$log"; then
        echo "The build gave compiler warnings; CI treats them as errors:" >&2
        grep 'warning: .*\[-W' "$log" | sort -u >&2
        return 1
    fi
}

# Runs the command on a session bus of its own with an unlocked keyring (arguments: the command).
# Where the keyring keeps its files is the caller's XDG_DATA_HOME.
with_unlocked_keyring() {
    dbus-run-session -- sh -c 'printf "throwaway" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' sh "$@"
}

# Removes a sandbox; the keyring daemon may still be writing its files for a moment after its bus ended.
remove_sandbox() {
    local attempt
    for attempt in 1 2 3 4 5; do
        rm -rf "$1" 2>/dev/null && return 0
        sleep 0.2
    done
    rm -rf "$1"
}

# An isolated home with an unlocked keyring, so tests use the real credential store
# without touching the user's own.
run_with_keyring() {
    local sandbox
    sandbox=$(mktemp -d "${TMPDIR:-/tmp}/corvane-test.XXXXXX")
    mkdir -p "$sandbox/home" "$sandbox/runtime"
    chmod 700 "$sandbox/runtime"
    local status=0
    HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/runtime" XDG_CONFIG_HOME="$sandbox/home/.config" \
        XDG_DATA_HOME="$sandbox/home/.local/share" \
        with_unlocked_keyring "$@" \
        || status=$?
    remove_sandbox "$sandbox"
    return $status
}

# The demo client with a throwaway keyring, settings and caches, but in the user's own home: its save
# dialog proposes the user's documents folder (named as the user's own folder settings name it), so a
# file saved there outlives the run, which removes only the sandbox.
run_client_with_keyring() {
    local sandbox
    sandbox=$(mktemp -d "${TMPDIR:-/tmp}/corvane-demo.XXXXXX")
    mkdir -p "$sandbox/config" "$sandbox/data" "$sandbox/cache" "$sandbox/state" "$sandbox/runtime"
    chmod 700 "$sandbox/runtime"
    local user_dirs="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
    if [ -f "$user_dirs" ]; then
        cp "$user_dirs" "$sandbox/config/user-dirs.dirs"
    fi
    local status=0
    XDG_RUNTIME_DIR="$sandbox/runtime" XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data" \
        XDG_CACHE_HOME="$sandbox/cache" XDG_STATE_HOME="$sandbox/state" \
        with_unlocked_keyring "$@" \
        || status=$?
    remove_sandbox "$sandbox"
    return $status
}
