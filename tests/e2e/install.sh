#!/usr/bin/env bash
# Installing into a prefix gives the program, a valid desktop entry and the icons, and the
# installed program starts with a window that the desktop entry names.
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
[ "$(entry Exec)" = quelvar ] || fail "desktop entry: Exec is '$(entry Exec)', expected the installed name quelvar"
[ "$(entry Icon)" = quelvar ] || fail "desktop entry: Icon is '$(entry Icon)', expected quelvar"

for size in 16 48; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quelvar.png
    [ -f "$icon" ] || fail "no ${size}x${size}/apps/quelvar.png"
    got=$(identify -format '%m %wx%h' "$icon" 2>&1) || fail "unreadable icon $icon: $got"
    [ "$got" = "PNG ${size}x${size}" ] || fail "$icon is '$got', expected PNG ${size}x${size}"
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
