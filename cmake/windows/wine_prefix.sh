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
