#!/usr/bin/env bash
# The stored window position: restored at start, stored again at close as the outer
# frame's top-left; a bad stored value and a damaged settings file are reported in a box
# and the program goes on.
source "$(dirname "$0")/lib.bash"
e2e_start position "$@"

# Waits for the error box "Quelvar", saves a screenshot and answers it with Return.
answer_error_box() {
    local box
    box=$(wait_window "$APP_TITLE") || exit 1
    shot "$1" >/dev/null || exit 1
    [ -z "$(find_window "$MAIN_TITLE")" ] || fail "the main window is on screen before the error box is answered"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    wait_until 3 is_active "$box" || true
    xdotool key Return
    wait_until 5 window_gone "$APP_TITLE" || fail "the error box did not close on Return"
}

close_and_wait() {
    close_by_wm "$1"
    wait_app_exit 10
    [ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
}

xdotool mousemove 0 0

# --- A stored position is where the outer frame opens.
write_position 200 150
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
wait_outer_at "$W" 200 150
# Today's verse on the blue picture, to compare with the start after a bad value below.
normal=$(shot stored-position) || exit 1
client_geometry "$W"
normalClient="$CX $CY"

# --- Moved elsewhere and closed: the outer frame's position is stored.
xdotool windowmove --sync "$W" 300 220 2>/dev/null || xdotool windowmove "$W" 300 220
moved() { outer_geometry "$W"; [ "$OX" -ne 200 ] || [ "$OY" -ne 150 ]; }
wait_until 5 moved || fail "the window did not move"
sleep 0.3 # let the program see the move
outer_geometry "$W"
movedTo="$OX $OY"
e2e_log "moved to outer $OX,$OY (client $CX,$CY, frame $FL,$FR,$FT,$FB)"
close_and_wait "$W"
read -r x y <<<"$movedTo"
expect_hive 'Software\Quelvar\Position\Left' WertLeft "$x"
expect_hive 'Software\Quelvar\Position\Top' WertTop "$y"

# ... and the next start opens there again.
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
wait_outer_at "$W" "$x" "$y"
close_and_wait "$W"

# --- A stored text that is no number: the box first, then the window at its layout place
# with today's verse.
write_position 5 abc
start_app
answer_error_box bad-value
W=$(wait_window "$MAIN_TITLE") || exit 1
wait_outer_at "$W" 663 116
bad=$(shot bad-value-window) || exit 1
client_geometry "$W"
read -r nx ny <<<"$normalClient"
differing=$(pixels_differing "$normal" "$nx" "$ny" "$bad" "$CX" "$CY" "$CLIENT_W" "$CLIENT_H") || exit 1
[ "$differing" = 0 ] ||
    fail "after the bad value the window does not show today's verse on blue ($differing pixels differ)"
app_running || fail "the program ended after the bad value"
close_and_wait "$W"

# --- A damaged settings file is kept aside byte for byte and reported; the program runs
# on with empty settings (centred, with today's verse, also after a second start during the
# box) and stores the position at close.
mkdir -p "$(dirname "$HIVE")"
printf 'this is no settings file\n\x01\x02 garbage \xff\n[HKEY_CURRENT_USER\\Software\n' >"$HIVE"
cp "$HIVE" "$WORK/damaged-original"
start_app
wait_window "$APP_TITLE" >/dev/null || exit 1
# A second start while the box is open (autostart and a click in the menu do that): it hands
# over and ends, and the window still waits for the box.
first=$APP_PID
start_app
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "the second start during the box ended with $APP_EXIT"
APP_PID=$first
sleep 0.5 # time for a window that should not come
answer_error_box damaged
W=$(wait_window "$MAIN_TITLE") || exit 1
kept=("$HIVE".damaged-*)
[ "${#kept[@]}" -eq 1 ] && [ -f "${kept[0]}" ] || fail "no single registry.reg.damaged-* beside the settings file"
cmp -s "$WORK/damaged-original" "${kept[0]}" || fail "${kept[0]} is not the damaged file byte for byte"
centred() {
    outer_geometry "$W"
    [ "$OX" -eq $(((SCREEN_W - OW) / 2)) ] && [ "$OY" -eq $(((SCREEN_H - OH) / 2)) ]
}
wait_until 5 centred || fail "with empty settings the window is not centred but at $OX,$OY"
# Today's verse on the blue picture, as at the stored place.
damaged=$(shot damaged-window) || exit 1
client_geometry "$W"
differing=$(pixels_differing "$normal" "$nx" "$ny" "$damaged" "$CX" "$CY" "$CLIENT_W" "$CLIENT_H") || exit 1
[ "$differing" = 0 ] ||
    fail "after the box and a second start the window does not show today's verse on blue ($differing pixels differ)"
outer_geometry "$W"
closedAt="$OX $OY"
close_and_wait "$W"
read -r x y <<<"$closedAt"
expect_hive 'Software\Quelvar\Position\Left' WertLeft "$x"
expect_hive 'Software\Quelvar\Position\Top' WertTop "$y"
cmp -s "$WORK/damaged-original" "${kept[0]}" || fail "the kept file changed"
e2e_log "passed"
