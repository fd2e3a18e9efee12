#!/usr/bin/env bash
# Removing a source install: installed into a temporary prefix that holds files of other
# programs, the list of installed files names exactly what the install put there; after
# "Quelvar deinstallieren" in the installed program, nothing of Quelvar is left in the
# prefix and everything else is as it was (the prefix is listed before and after).
source "$(dirname "$0")/lib.bash"
e2e_start removal "$@"
build=${QUELVAR_BUILD_DIR:?QUELVAR_BUILD_DIR is not set}

prefix="$WORK/local prefix"
mkdir -p "$prefix/bin" "$prefix/share/applications" "$prefix/share/icons/hicolor/48x48/apps"
echo other >"$prefix/bin/other-program"
echo other >"$prefix/share/applications/other.desktop"
echo other >"$prefix/share/icons/hicolor/48x48/apps/other.png"
listing() { (cd "$prefix" && find . \( -type f -o -type l \) -printf '%p %s\n' | LC_ALL=C sort); }
before=$(listing)

cmake --install "$build" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$WORK/install.log")"
list=$prefix/share/quelvar/installed-files
[ -f "$list" ] || fail "no share/quelvar/installed-files"
# The list holds exactly the files that were not there before.
comm -13 <(sed 's/ [0-9]*$//' <<<"$before") <(listing | sed 's/ [0-9]*$//') |
    sed "s|^\\.|$prefix|" >"$WORK/new-files"
LC_ALL=C sort "$list" | diff - "$WORK/new-files" >"$WORK/list.diff" ||
    fail "the list of installed files is not what the install added: $(cat "$WORK/list.diff")"

# Removal through the installed program's menu.
program=$prefix/bin/quelvar
xdotool mousemove 0 0
APP_BINARY=$program start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
open_menu "$W" 350 6
menu_keys q
box=$(wait_window 'Bestätigung') || exit 1
xdotool windowactivate --sync "$box" 2>/dev/null || true
wait_until 3 is_active "$box" || true
xdotool key Return
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after the removal, expected 0"
wait_until 15 test ! -e "$program" || fail "the program is still there after 15 s"

# Everything the install put in place is gone; the other programs' files are not.
gone() { [ "$(listing)" = "$before" ]; }
wait_until 15 gone || fail "left in the prefix: $(diff <(echo "$before") <(listing) | sed -n 's/^> //p' | tr '\n' ' ')"
for folder in share/quelvar share/doc/quelvar; do
    [ ! -e "$prefix/$folder" ] || fail "the folder $folder is left"
done
e2e_log "passed"
