# The wine prefix of the Windows tests and of the runner under wine. Sourced, not run.
#
# prepare_wine_prefix FOLDER [gui]   makes it once: the Qt settings wine does not pass from the Unix
#                                    environment (the offscreen platform, unless gui, and its fonts
#                                    in FOLDER/fonts) go into HKCU\Environment.
prepare_wine_prefix() {
    local prefix kind=${2:-offscreen}
    mkdir -p "$1"
    prefix=$(cd "$1" && pwd)
    if [ -f "$prefix/.corvane-ready" ]; then
        return 0
    fi
    rm -rf "$prefix"
    mkdir -p "$prefix/fonts"
    # The offscreen platform reads font files from one folder: Latin and Chinese faces.
    local font
    for font in /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/opentype/noto/NotoSansCJK-*.ttc; do
        [ -f "$font" ] && ln -sf "$font" "$prefix/fonts/"
    done
    local fonts_windows
    fonts_windows="Z:$(echo "$prefix/fonts" | tr / '\\')"
    (
        export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
        unset DISPLAY
        wineboot -i >/dev/null 2>&1 || exit 1
        if [ "$kind" = offscreen ]; then
            wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
            wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$fonts_windows" /f >/dev/null 2>&1
        fi
        wineserver -w
    ) || { echo "wine could not make its prefix in $prefix" >&2; return 1; }
    touch "$prefix/.corvane-ready"
}

# use_chinese_desktop FOLDER [COMMAND...]   gives a prefix for the window (prepare_wine_prefix FOLDER
#                              gui) the CJK face the client uses and makes wine's own dialogs use it,
#                              so that Chinese names in wine's Save dialogs are letters, not boxes.
#                              Once. COMMAND (env LANG=...) runs wine in the locale the prefix is used
#                              in: wine resets the dialogs' faces when the locale changes, so the
#                              change comes first.
use_chinese_desktop() {
    local prefix
    prefix=$(cd "$1" && pwd)
    shift
    if [ -f "$prefix/.corvane-chinese" ]; then
        return 0
    fi
    local font fonts="$prefix/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    for font in /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc; do
        [ -f "$font" ] && ln -sf "$font" "$fonts/"
    done
    (
        export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
        unset DISPLAY
        local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
        local face
        # The dialogs' faces, and SimSun, which wine's Chinese locale names for them.
        for face in "MS Shell Dlg" "MS Shell Dlg 2" SimSun NSimSun; do
            "$@" wine reg add "$key\FontSubstitutes" /v "$face" /d "Noto Sans CJK SC" /f >/dev/null 2>&1
        done
        for face in Tahoma "Microsoft Sans Serif" "Segoe UI"; do
            "$@" wine reg add "$key\FontLink\SystemLink" /v "$face" /t REG_MULTI_SZ \
                /d "NotoSansCJK-Regular.ttc,Noto Sans CJK SC" /f >/dev/null 2>&1
        done
        wineserver -w
    ) || { echo "wine could not take the Chinese face into $prefix" >&2; return 1; }
    touch "$prefix/.corvane-chinese"
}

# close_inherited_descriptors   closes every descriptor above 2 this shell was given (a caller's lock
#                               file among them), so that no wine process started from here holds it.
close_inherited_descriptors() {
    local fd
    for fd in /proc/$$/fd/*; do
        fd=${fd##*/}
        # 255 is bash's own hold on the script, never passed on.
        if [ "$fd" -gt 2 ] 2>/dev/null && [ "$fd" -lt 255 ]; then
            eval "exec $fd>&-" 2>/dev/null || true
        fi
    done
}

# end_wine_prefix FOLDER   ends the prefix's wine server and every process started for the prefix,
#                          also those a dead server's programs left behind with no server to end them.
end_wine_prefix() {
    local prefix pid
    prefix=$(cd "$1" 2>/dev/null && pwd) || return 0
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        local left=()
        for pid in $(wine_prefix_processes "$prefix"); do
            left+=("$pid")
        done
        [ ${#left[@]} -eq 0 ] && return 0
        kill -9 "${left[@]}" 2>/dev/null || true
        sleep 0.2
    done
}

# The wine programs whose environment names the prefix (a shell that merely exports it is none).
wine_prefix_processes() {
    local environ pid exe
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        case ${exe##*/} in
            wine*) ;;
            *) continue ;;
        esac
        if tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "WINEPREFIX=$1"; then
            echo "$pid"
        fi
    done
}
