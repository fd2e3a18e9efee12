#!/usr/bin/env bash
# Installing into a prefix gives the program, a valid desktop entry that names the installed
# program by its absolute path, the icons, valid AppStream metadata, the manual page and
# the list of installed files; the installed program starts with a window that the desktop
# entry names.
source "$(dirname "$0")/lib.bash"
e2e_setup install "$@"

build=${QUELVAR_BUILD_DIR:?QUELVAR_BUILD_DIR is not set}
prefix="$WORK/prefix with blank"
cmake --install "$build" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$WORK/install.log")"

program=$prefix/bin/quelvar
desktop=$prefix/share/applications/quelvar.desktop
[ -f "$program" ] && [ -x "$program" ] || fail "no executable bin/quelvar"
file -b "$program" | grep -q '^ELF' || fail "bin/quelvar is no program: $(file -b "$program")"

[ -f "$desktop" ] || fail "no share/applications/quelvar.desktop"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate complains: $report"
entry() { sed -n "s/^$1=//p" "$desktop" | head -n1; }
[ "$(entry Type)" = Application ] || fail "desktop entry: Type is '$(entry Type)'"
[ "$(entry Name)" = Quelvar ] || fail "desktop entry: Name is '$(entry Name)'"
[ "$(entry Icon)" = quelvar ] || fail "desktop entry: Icon is '$(entry Icon)', expected quelvar"
[ "$(entry GenericName)" = Tagesvers ] || fail "desktop entry: GenericName is '$(entry GenericName)'"
# The words the desktop's search finds the program by; the AppStream metadata list the same.
search_words=(Bibel Bibelvers Vers Tagesvers "Vers des Tages" Andacht Lernen)
[ "$(entry Keywords)" = "$(printf '%s;' "${search_words[@]}")" ] ||
    fail "desktop entry: Keywords are '$(entry Keywords)'"

# Exec names the installed program by its absolute path (the menu must not depend on PATH):
# one quoted argument, undone here by the rules of the desktop entry format.
exec_path() {
    local value
    value=$(sed -n 's/^Exec=//p' "$1" | head -n1)
    [[ $value == \"*\" ]] || { echo "not one quoted argument: $value"; return 1; }
    value=${value:1:${#value}-2}
    sed -e 's/\\\\/\\/g' -e 's/\\\(.\)/\1/g' -e 's/%%/%/g' <<<"$value"
}
got=$(exec_path "$desktop") || fail "desktop entry: Exec $got"
[ "$got" = "$program" ] || fail "desktop entry: Exec names '$got', expected '$program'"
[ "$(entry TryExec)" = "$program" ] || fail "desktop entry: TryExec is '$(entry TryExec)'"
version=$(sed -n 's/^project(Quelvar VERSION \([0-9.]*\).*/\1/p' "$QUELVAR_SOURCE_DIR/CMakeLists.txt")
out=$(env -u DISPLAY "$got" --version 2>&1) || fail "the program Exec names does not run: $out"
[ "$out" = "Quelvar $version" ] || fail "the program Exec names says '$out'"

# A prefix with the characters the format escapes: the entry stays valid and names it.
odd="$WORK/odd \$HOME %u \`x\` \"q\""
cmake --install "$build" --prefix "$odd" >"$WORK/install-odd.log" 2>&1 ||
    fail "cmake --install into '$odd' failed: $(cat "$WORK/install-odd.log")"
report=$(desktop-file-validate "$odd/share/applications/quelvar.desktop" 2>&1) &&
    [ -z "$report" ] || fail "desktop-file-validate on the odd prefix: $report"
got=$(exec_path "$odd/share/applications/quelvar.desktop") || fail "odd prefix: Exec $got"
[ "$got" = "$odd/bin/quelvar" ] || fail "odd prefix: Exec names '$got', expected '$odd/bin/quelvar'"

# AppStream metadata for software centres.
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no share/metainfo/*.metainfo.xml"
command -v appstreamcli >/dev/null || fail "appstreamcli is not installed"
report=$(appstreamcli validate --no-net --strict "${metainfo[0]}" 2>&1) || fail "appstreamcli validate: $report"
grep -q "<release version=\"$version\"" "${metainfo[0]}" || fail "the metadata name no release $version"
grep -q '<launchable type="desktop-id">quelvar.desktop</launchable>' "${metainfo[0]}" ||
    fail "the metadata do not name the desktop entry"
keywords=$(sed -n 's|^ *<keyword xml:lang="de">\(.*\)</keyword>$|\1|p' "${metainfo[0]}")
[ "$keywords" = "$(printf '%s\n' "${search_words[@]}")" ] ||
    fail "the metadata's German keywords are: $(tr '\n' ';' <<<"$keywords")"

# The manual page, rendered by man with warnings on.
manual=$prefix/share/man/man1/quelvar.1.gz
[ -f "$manual" ] || fail "no share/man/man1/quelvar.1.gz"
if command -v man >/dev/null; then
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>"$WORK/man.log") ||
        fail "man -l failed: $(cat "$WORK/man.log")"
    [ ! -s "$WORK/man.log" ] || fail "man -l warns: $(cat "$WORK/man.log")"
    for word in --vers --datum --benachrichtigung --help --version registry.reg Quelvar.desktop; do
        grep -qF -- "$word" <<<"$rendered" || fail "the manual page does not mention $word"
    done
fi

# The list of installed files names exactly the files under the prefix, itself and the
# program among them.
list=$prefix/share/quelvar/installed-files
[ -f "$list" ] || fail "no share/quelvar/installed-files"
find "$prefix" -type f -o -type l | LC_ALL=C sort >"$WORK/found"
LC_ALL=C sort "$list" >"$WORK/listed"
diff "$WORK/listed" "$WORK/found" >"$WORK/list.diff" || fail "installed-files differs from the files installed: $(cat "$WORK/list.diff")"
grep -qxF "$program" "$list" || fail "installed-files does not name $program"
grep -qxF "$list" "$list" || fail "installed-files does not name itself"

# "Losung" and "Tageslosung" are the titles of the Herrnhut watchwords, a publication the
# program neither shows nor is: no text it or its packages carry uses them. Searched: the
# installed texts (the manual page unpacked), the read-me of the Windows archive, and the
# program itself (its help and every other text compiled in).
{
    find "$prefix/share" -type f \( -name '*.desktop' -o -name '*.xml' -o -name '*.txt' \) -exec cat {} +
    gzip -dc "$manual"
    cat "$QUELVAR_SOURCE_DIR/packaging/windows/LIESMICH.txt"
} >"$WORK/texts"
! grep -i -n 'losung' "$WORK/texts" >"$WORK/losung" || fail "a carried text names the watchwords: $(cat "$WORK/losung")"
! grep -a -q -i 'losung' "$program" ||
    fail "the program names the watchwords: $(env -u DISPLAY "$program" --help 2>&1 | grep -i losung)"
# With DESTDIR the paths leave the staging folder out.
DESTDIR=$WORK/stage cmake --install "$build" --prefix /opt/quelvar-test >"$WORK/install-stage.log" 2>&1 ||
    fail "cmake --install with DESTDIR failed: $(cat "$WORK/install-stage.log")"
(cd "$WORK/stage" && find . -type f -o -type l | sed 's/^\.//' | LC_ALL=C sort) >"$WORK/found-stage"
LC_ALL=C sort "$WORK/stage/opt/quelvar-test/share/quelvar/installed-files" >"$WORK/listed-stage"
diff "$WORK/listed-stage" "$WORK/found-stage" >"$WORK/stage.diff" || fail "with DESTDIR, installed-files differs: $(cat "$WORK/stage.diff")"

# Each size also for screens at twice the pixel density (the theme's "@2" folders).
for size in 16 48; do
    for scale in 1 2; do
        folder=${size}x${size}
        [ "$scale" = 1 ] || folder=$folder@2
        icon=$prefix/share/icons/hicolor/$folder/apps/quelvar.png
        [ -f "$icon" ] || fail "no $folder/apps/quelvar.png"
        got=$(identify -format '%m %wx%h' "$icon" 2>&1) || fail "unreadable icon $icon: $got"
        want="PNG $((size * scale))x$((size * scale))"
        [ "$got" = "$want" ] || fail "$icon is '$got', expected $want"
    done
done
svg=$prefix/share/icons/hicolor/scalable/apps/quelvar.svg
[ -f "$svg" ] || fail "no scalable/apps/quelvar.svg"
grep -q '<svg' "$svg" || fail "quelvar.svg holds no <svg> element"
if command -v xmllint >/dev/null; then
    xmllint --noout "$svg" 2>"$WORK/xmllint.log" || fail "quelvar.svg is no well-formed XML: $(cat "$WORK/xmllint.log")"
fi

# The installed copy runs, and its window carries the class the desktop entry names, so
# that the desktop can tie the window to the entry.
for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo import convert; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
e2e_start_x
e2e_start_wm
APP_BINARY=$program start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
shot installed >/dev/null || exit 1
wmClass=$(xprop -id "$W" WM_CLASS | sed 's/^[^=]*= *//')
wanted=$(entry StartupWMClass)
if [ -n "$wanted" ]; then
    grep -qF "\"$wanted\"" <<<"$wmClass" ||
        fail "StartupWMClass=$wanted in the desktop entry, but the window's WM_CLASS is $wmClass"
fi
close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
e2e_log "passed"
