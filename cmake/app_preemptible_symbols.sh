#!/bin/sh
# Writes the dynamic list of `app` (OUTPUT, then the library's objects): every variable the objects
# define and export, in the list's form, each of which stays preemptible. The type information and
# virtual tables are left out, and so bind inside the library with its functions.
set -eu
out=$1
shift
# The object lists name precompiled headers too, which hold no symbols.
objects=""
for object in "$@"; do
    case "$object" in
        *.o) objects="$objects $object" ;;
    esac
done
{
    echo "{"
    # shellcheck disable=SC2086
    nm -P -g --defined-only $objects | awk 'NF >= 2 && $2 ~ /^[BDRVu]$/ && $1 !~ /^_ZT[ISVTC]/ { print "  \"" $1 "\";" }' | sort -u
    echo "};"
} > "$out.new"
mv "$out.new" "$out"
