#!/usr/bin/env bash
# On a machine that has every package of the set-up, the set-up asks the package manager nothing: it
# needs neither the network nor sudo. Package managers here are stand-ins that record being called.
set -euo pipefail
repo_root=$1
stubs=$(mktemp -d "${TMPDIR:-/tmp}/corvane-setup-offline.XXXXXX")
trap 'rm -rf "$stubs"' EXIT
for tool in sudo apt-get apt; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$tool" "$stubs" > "$stubs/$tool"
    chmod +x "$stubs/$tool"
done
export PATH="$stubs:$PATH"
source "$repo_root/scripts/setup.sh"
# Every listed name must be a package dpkg can report installed; a virtual one never is.
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        echo "not an installed package: $p" >&2
        exit 1
    fi
done
install_packages
if [ -e "$stubs/called" ]; then
    echo "the set-up called the package manager:" >&2
    cat "$stubs/called" >&2
    exit 1
fi
echo "set-up needs nothing more"
