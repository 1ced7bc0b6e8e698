#!/usr/bin/env bash
# The demo client runs with a throwaway keyring but in the user's own home: the documents folder its
# save dialog proposes is the user's (as the user's folder settings name it), a file saved there is
# still there after the run, and the run leaves nothing of its keyring or settings in that home.
set -euo pipefail
repo_root=$1
user=$(mktemp -d "${TMPDIR:-/tmp}/corvane-demo-home.XXXXXX")
trap 'rm -rf "$user"' EXIT
mkdir -p "$user/.config" "$user/文档"
printf 'XDG_DOCUMENTS_DIR="$HOME/文档"\n' > "$user/.config/user-dirs.dirs"
seen="$user/seen"
export HOME="$user"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
source "$repo_root/scripts/setup.sh"

# Stands in for the client: notes what it was given and saves an export into the documents folder.
client="$user/client.sh"
cat > "$client" <<'CLIENT'
printf "%s\n" "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" > "$1"
. "$XDG_CONFIG_HOME/user-dirs.dirs"
printf "%s\n" "$XDG_DOCUMENTS_DIR" >> "$1"
[ -d "$XDG_DATA_HOME/keyrings" ] && echo keyring >> "$1"
printf "xlsx" > "$XDG_DOCUMENTS_DIR/付款预览_1.xlsx"
CLIENT
run_client_with_keyring sh "$client" "$seen"

fail() {
    echo "$1" >&2
    cat "$seen" >&2
    exit 1
}
[ "$(sed -n 1p "$seen")" = "$user" ] || fail "the client was not run in the user's home"
[ "$(sed -n 4p "$seen")" = "$user/文档" ] || fail "the documents folder is not the user's own"
[ "$(sed -n 5p "$seen")" = keyring ] || fail "the keyring was not unlocked in the sandbox"
[ -f "$user/文档/付款预览_1.xlsx" ] || fail "the saved export did not outlive the run"
for kept in "$(sed -n 2p "$seen")" "$(sed -n 3p "$seen")"; do
    case "$kept" in "$user"/*) fail "the sandbox was inside the user's home: $kept" ;; esac
    [ ! -e "$kept" ] || fail "the sandbox outlived the run: $kept"
done
[ ! -e "$user/.local/share/keyrings" ] || fail "the keyring was written into the user's home"
echo "the demo client saves into the user's own documents"
