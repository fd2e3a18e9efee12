#!/usr/bin/env bash
# The program's folder as the archive holds it: a licence text for each library it carries
# or links, and the acknowledgement the JPEG library asks of a program's documentation;
# the menu's items named in LIESMICH.txt as the menu calls them;
# installed-files.txt naming each file beside the program once (the console twin too); the
# version records of Quelvar.exe and Quelvar.com filed under German (Germany), as their
# texts are, and naming the holder of LICENSE.
#   archive.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start archive "$1"
probe=${QUELVAR_WINDOW_PROBE:?the window probe (window_probe.exe) is not given}

failures=0
problem() {
    e2e_log "FAIL: $*"
    failures=$((failures + 1))
}

# Each library of the folder and each one linked into the program, with the licence text
# that covers it and a line of that text.
licences=(
    "Quelvar.exe Quelvar.txt MIT License"
    "Qt6*.dll Qt-Hinweis.txt GNU Lesser General Public License"
    "q*.dll Qt-Hinweis.txt GNU Lesser General Public License"
    "libstdc++-6.dll GCC-Laufzeit.txt GCC RUNTIME LIBRARY EXCEPTION"
    "libgcc_s_seh-1.dll GCC-Laufzeit.txt GCC RUNTIME LIBRARY EXCEPTION"
    "libwinpthread-1.dll MinGW-w64.txt winpthreads"
    "zlib1.dll zlib.txt Jean-loup Gailly and Mark Adler"
    "libjpeg libjpeg-turbo.txt the Independent JPEG Group"
    "libpng libpng.txt PNG Reference Library"
    "- LGPL-3.txt GNU LESSER GENERAL PUBLIC LICENSE"
    "- GPL-3.txt GNU GENERAL PUBLIC LICENSE"
)
covered() {
    local dll=$1 entry pattern
    for entry in "${licences[@]}"; do
        pattern=${entry%% *}
        # shellcheck disable=SC2053  # a glob on purpose
        [[ $dll == $pattern ]] && return 0
    done
    return 1
}
for entry in "${licences[@]}"; do
    read -r _ file line <<<"$entry"
    text=$APPDIR/Lizenzen/$file
    if [ ! -s "$text" ]; then
        problem "no licence text Lizenzen\\$file"
    elif ! grep -qiF -- "$line" "$text"; then
        problem "Lizenzen\\$file does not hold \"$line\""
    elif grep -qv $'\r$' "$text"; then
        problem "Lizenzen\\$file has lines without Windows line ends"
    fi
done
while read -r dll; do
    covered "$(basename "$dll")" || problem "no licence text covers $dll"
done < <(cd "$APPDIR" && find . -iname '*.dll' | sed 's|^\./||')
# The libraries linked into the program, from their own symbols.
for library in "libjpeg jpeg_CreateDecompress" "libpng png_create_read_struct"; do
    read -r name symbol <<<"$library"
    x86_64-w64-mingw32-nm "$QUELVAR_BUILD_DIR/Quelvar.exe" 2>/dev/null | grep " $symbol\$" >/dev/null ||
        problem "the program does not link $name any more: take its licence text out"
done
# In the documentation of the program, as the JPEG library's licence asks.
grep -qF 'based in part on the work of the Independent JPEG Group' "$APPDIR/LIESMICH.txt" ||
    problem "LIESMICH.txt does not say that the program is based in part on the IJG's work"
for file in libjpeg-turbo.txt libpng.txt zlib.txt; do
    grep -qF "Lizenzen\\$file" "$APPDIR/LIESMICH.txt" || problem "LIESMICH.txt does not name $file"
done
# The menu's items as LIESMICH.txt names them are the menu's own.
menu=$(tr -d '\r' <"$APPDIR/LIESMICH.txt" | tr '\n' ' ' | tr -s ' ' |
    sed -n 's/.*öffnet das Menü: \(.*Quelvar deinstallieren“\)\..*/\1/p')
[ -n "$menu" ] || problem "LIESMICH.txt does not name the menu's items"
while read -r item; do
    grep -qF ".caption = \"$item\"" "$QUELVAR_SOURCE_DIR/mainwindow/layout.h" ||
        problem "LIESMICH.txt names a menu item \"$item\" that the menu does not have"
done < <(sed 's/ und /, /g' <<<"$menu" | tr ',' '\n' | sed 's/^ *„\{0,1\}//; s/“\{0,1\} *$//')

# The list: every file beside the program once, and nothing else.
listed=$(tr -d '\r' <"$APPDIR/installed-files.txt" | LC_ALL=C sort)
present=$(cd "$APPDIR" && find . -type f ! -name Quelvar.exe | sed 's|^\./||; s|/|\\|g' |
    LC_ALL=C sort)
twice=$(uniq -d <<<"$listed")
[ -z "$twice" ] || problem "installed-files.txt names more than once: $twice"
[ "$(uniq <<<"$listed")" = "$present" ] ||
    problem "installed-files.txt differs from the folder: $(diff <(uniq <<<"$listed") <(echo "$present") | tr '\n' ' ')"
grep -qx 'Quelvar.com' <<<"$listed" || problem "installed-files.txt does not name Quelvar.com"
[ "$(tail -n 1 <<<"$(tr -d '\r' <"$APPDIR/installed-files.txt")")" = installed-files.txt ] ||
    problem "installed-files.txt is not the last file the list names"

# The version records: German (Germany) texts, filed under that language, by the holder
# of LICENSE.
holder=$(sed -n 's/^Copyright (c) [0-9-]* //p' "$QUELVAR_SOURCE_DIR/LICENSE")
[ -n "$holder" ] || fail "no copyright holder in LICENSE"
for program in Quelvar.exe Quelvar.com; do
    record=$(wine "$probe" version "$APP_WIN\\$program" | tr -d '\r')
    [ "$(grep '^language' <<<"$record")" = "language 0x0407" ] ||
        problem "the version record of $program is filed under: $(grep '^language' <<<"$record" | tr '\n' ' ')"
    grep -qxF "LegalCopyright: Copyright © $holder" <<<"$record" ||
        problem "the version record of $program names another holder than LICENSE ($holder): $record"
done

[ "$failures" -eq 0 ] || fail "$failures things in the archive are not as they should be"
e2e_log "passed"
