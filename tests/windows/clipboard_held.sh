#!/usr/bin/env bash
# A clipboard that another program holds open: the copy icon says so in the error box, and
# the clipboard keeps what it held.
#   clipboard_held.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start clipboard_held "$1"
stand_in=${QUELVAR_STAND_IN:?the stand-in (stand_in.exe) is not given}
cp "$stand_in" "$WINEPREFIX/drive_c/stand_in.exe"
ready=$WINEPREFIX/drive_c/holding.txt
release=$WINEPREFIX/drive_c/release.txt
old="alter Inhalt"
clipboard() { wine 'C:\stand_in.exe' clipboard 2>/dev/null | tr -d '\r'; }

wine_app
W=$(wine_window 120) || fail "no window \"$MAIN_TITLE\" within 120 s"

wine 'C:\stand_in.exe' hold-clipboard "$old" 'C:\holding.txt' 'C:\release.txt' >/dev/null 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
holding() { [ -f "$ready" ]; }
wait_until 30 holding || fail "the stand-in did not take the clipboard"

# ---- The copy icon (over the picture left of the verse the small icons come up).
pointer_to "$W" 6 60
sleep 0.3
pointer_to "$W" 8 62
sleep 1
click_at "$W" 27 108 1
box=""
error_box() { box=$(find_window "$APP_TITLE"); [ -n "$box" ]; }
wait_until 20 error_box || fail "no error box while the clipboard is held"
shot box >/dev/null

# ---- The clipboard, let go, still holds the old text.
touch "$release"
wait "$holder" || fail "the stand-in failed holding the clipboard"
[ "$(clipboard)" = "$old" ] || fail "the clipboard holds '$(clipboard)', not '$old'"

# ---- The box's text, as the box copies it (Ctrl+C).
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
sleep 0.5
xdotool key ctrl+c
says() { clipboard | grep -qxF "Zwischenablage kann nicht geöffnet werden."; }
wait_until 10 says || fail "the box does not say \"Zwischenablage kann nicht geöffnet werden.\": $(clipboard)"
xdotool key Return
gone_box() { [ -z "$(find_window "$APP_TITLE")" ]; }
wait_until 20 gone_box || fail "the error box stays"
app_running || fail "the program ended"
e2e_log "passed"
