#!/usr/bin/env bash
# Removing the program from its menu: "Nein" changes nothing; "Ja" ends the program, takes
# away its settings and its autostart entry, and its script deletes the program file and
# then itself, in a folder with a blank in its name, leaving other files alone.
source "$(dirname "$0")/lib.bash"
e2e_start uninstall "$@"

folder="$WORK/my tools"
mkdir -p "$folder"
cp "$QUELVAR" "$folder/quelvar"
echo "not Quelvar's" >"$folder/notes.txt"
cp "$folder/notes.txt" "$WORK/notes.orig"
# Settings of its own and of another program.
mkdir -p "$(dirname "$HIVE")"
printf '%s\n' 'REGEDIT4' '' \
    '[HKEY_CURRENT_USER\Software\Other]' '"Keep"="me"' '' \
    '[HKEY_CURRENT_USER\Software\Quelvar\Design]' '"Nr"="1"' '' \
    '[HKEY_CURRENT_USER\Software\Quelvar\Position\Left]' '"WertLeft"="400"' '' \
    '[HKEY_CURRENT_USER\Software\Quelvar\Position\Top]' '"WertTop"="300"' >"$HIVE"
autostart=$XDG_CONFIG_HOME/autostart/Quelvar.desktop

xdotool mousemove 0 0
APP_BINARY=$folder/quelvar start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
wait_outer_at "$W" 400 300

# Autostart on first, so that there is an entry to take away.
open_menu "$W" 350 6
menu_keys a
wait_until 5 menu_closed || fail "the menu did not close after choosing Autostart an"
wait_until 5 test -f "$autostart" || fail "no autostart entry $autostart after Autostart an"
grep -qF "my tools/quelvar" "$autostart" || fail "the autostart entry does not start the copy: $(cat "$autostart")"

# Waits for the confirmation box; prints its id.
ask_uninstall() {
    open_menu "$W" 350 6
    menu_keys q
    local box
    box=$(wait_window 'Bestätigung') || exit 1
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    wait_until 3 is_active "$box" || true
    echo "$box"
}

# "Nein" (Escape): nothing changes.
cp "$HIVE" "$WORK/hive.before"
box=$(ask_uninstall) || exit 1
shot question >/dev/null || exit 1
xdotool key Escape
wait_until 5 window_gone 'Bestätigung' || fail "the confirmation box stayed after Escape"
# A later start is served by the running copy's event loop, which the copy reaches only
# after the answer: once it has handed over, the copy has gone on after "Nein".
code=0
timeout 30 "$folder/quelvar" >"$WORK/later.log" 2>&1 || code=$?
[ "$code" -eq 0 ] && [ ! -s "$WORK/later.log" ] ||
    fail "a later start after answering No ended with $code: $(cat "$WORK/later.log")"
app_running || fail "the program ended after answering No"
[ -n "$(find_window "$MAIN_TITLE")" ] || fail "the main window is gone after answering No"
[ -x "$folder/quelvar" ] || fail "the program file is gone after answering No"
[ ! -e "$folder/quelvar.sh" ] || fail "a removal script was written after answering No"
cmp -s "$HIVE" "$WORK/hive.before" || fail "the settings changed after answering No: $(cat "$HIVE")"
[ -f "$autostart" ] || fail "the autostart entry is gone after answering No"

# "Ja" (Return, the default button): the program ends at once with exit code 0.
box=$(ask_uninstall) || exit 1
xdotool key Return
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after the uninstall, expected 0"

removed() { [ ! -e "$folder/quelvar" ] && [ ! -e "$folder/quelvar.sh" ]; }
wait_until 10 removed || fail "left in the folder after 10 s: $(ls -A "$folder" | tr '\n' ' ')"
[ -d "$folder" ] || fail "the folder itself is gone"
cmp -s "$folder/notes.txt" "$WORK/notes.orig" || fail "the unrelated file was changed or removed"
[ "$(ls -A "$folder")" = notes.txt ] || fail "unexpected files in the folder: $(ls -A "$folder" | tr '\n' ' ')"

if [ -e "$HIVE" ]; then
    ! grep -qi 'Software\\Quelvar' "$HIVE" || fail "settings of Quelvar are left: $(cat "$HIVE")"
fi
hive_has_key 'Software\Other' && [ "$(hive_value 'Software\Other' Keep)" = '"me"' ] ||
    fail "the other program's settings were touched: $(cat "$HIVE" 2>/dev/null)"
[ ! -e "$autostart" ] || fail "the autostart entry is left: $autostart"
e2e_log "passed"
