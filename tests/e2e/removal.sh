#!/usr/bin/env bash
# Removing a source install: installed into a temporary prefix that holds files of other
# programs, the list of installed files names exactly what the install put there; after
# "Quelvar deinstallieren" in the installed program, nothing of Quelvar is left in the
# prefix and everything else is as it was (the prefix is listed before and after). Then a
# list another user planted: it deletes nothing.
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

# Removal through the menu of the program $1; it ends and is gone.
remove_through_menu() {
    local program=$1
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
}
remove_through_menu "$prefix/bin/quelvar"

# Everything the install put in place is gone; the other programs' files are not.
gone() { [ "$(listing)" = "$before" ]; }
wait_until 15 gone || fail "left in the prefix: $(diff <(echo "$before") <(listing) | sed -n 's/^> //p' | tr '\n' ' ')"
for folder in share/quelvar share/doc/quelvar; do
    [ ! -e "$prefix/$folder" ] || fail "the folder $folder is left"
done

# The planted list: the program copied one folder below a folder everyone may write, so
# that folder is its prefix; another user, a real one, writes share/quelvar/installed-files
# there naming this user's file. The removal takes the program, never that file.
if [ "$(id -u)" -ne 0 ]; then
    e2e_log "passed (the planted list needs root to plant)"
    exit 0
fi
command -v setpriv >/dev/null || fail "setpriv is not installed"
shared=$WORK/shared
chmod 755 "$WORK"
mkdir -m 1777 "$shared"
mkdir "$shared/x"
cp "$QUELVAR" "$shared/x/quelvar"
echo "Daten des Nutzers" >"$shared/victim.txt"
setpriv --reuid=65534 --regid=65534 --clear-groups sh -c \
    'mkdir -p "$1/share/quelvar" && printf "%s\n" "$1/x/quelvar" "$1/victim.txt" >"$1/share/quelvar/installed-files"' \
    sh "$shared" || fail "the other user could not plant the list"
[ "$(stat -c %u "$shared/share/quelvar/installed-files")" = 65534 ] || fail "the list is not the other user's"
remove_through_menu "$shared/x/quelvar"
# The program removes what the list names before it ends; its script, which deletes the
# program, goes last.
wait_until 15 test ! -e "$shared/x/quelvar.sh" || fail "the removal script is still there after 15 s"
[ "$(cat "$shared/victim.txt" 2>/dev/null)" = "Daten des Nutzers" ] ||
    fail "the planted list deleted the user's file"
[ -f "$shared/share/quelvar/installed-files" ] || fail "the other user's list was deleted"
e2e_log "passed"
