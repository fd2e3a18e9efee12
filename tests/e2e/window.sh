#!/usr/bin/env bash
# The window under a real window manager, in the learning mode: its icon name for panels,
# a double-click that opens the verse once, the drop-down list dropped down below its box
# (above it at the bottom of the screen) with 35 rows, and Left and Right while the list
# is open, and the row under the keyboard cursor marked in the open list.
source "$(dirname "$0")/lib.bash"
e2e_start window "$@"

ROWS=35 ROW_H=13
BOX_X=176 BOX_Y=96 BOX_W=169 BOX_H=21

# A browser stand-in: xdg-open notes each address it is given.
mkdir -p "$WORK/bin"
OPENED=$WORK/opened
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$OPENED" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
opened_count() { [ -f "$OPENED" ] && wc -l <"$OPENED" || echo 0; }
opened_at_least() { [ "$(opened_count)" -ge "$1" ]; }

# Stored: the learning mode, and a place high on the screen, where the list fits below.
mkdir -p "$(dirname "$HIVE")"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Lernmodus]\n"Nr"="1"\n\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Position\\Left]\n"WertLeft"="200"\n\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Position\\Top]\n"WertTop"="60"\n' >"$HIVE"

xdotool mousemove 0 0
start_app PATH="$WORK/bin:$PATH"
W=$(wait_window "$LEARN_TITLE") || exit 1
wait_outer_at "$W" 200 60
# The window as it opens: the list at the prompt, no "Falsch", the small icons.
start=$(shot start) || exit 1
client_geometry "$W"
RX=$CX RY=$CY

# --- The icon name: the program's name, while the caption is the window's.
icon_name=$(xprop -id "$W" WM_ICON_NAME _NET_WM_ICON_NAME 2>&1)
e2e_log "icon names: $(tr '\n' ' ' <<<"$icon_name")"
grep -qx 'WM_ICON_NAME(STRING) = "Quelvar"' <<<"$icon_name" ||
    fail "WM_ICON_NAME is not \"Quelvar\": $icon_name"
grep -qx '_NET_WM_ICON_NAME(UTF8_STRING) = "Quelvar"' <<<"$icon_name" ||
    fail "_NET_WM_ICON_NAME is not \"Quelvar\": $icon_name"

# --- A double-click on the verse opens it once. The pointer then rests on the small copy
# icon: once the large one is up, the program has handled every event of the double-click.
pointer_to "$W" 60 20
xdotool click --repeat 2 --delay 60 1
wait_until 10 opened_at_least 1 || fail "a double-click on the verse opened nothing"
pointer_to "$W" 27 108
large_copy_icon() {
    client_geometry "$W"
    LAST=$(shot large-copy-icon) || return 1
    local n
    n=$(pixels_differing "$start" $((RX + 15)) $((RY + 97)) "$LAST" $((CX + 15)) $((CY + 97)) 25 25) || return 1
    [ "$n" -gt 20 ]
}
wait_until 5 large_copy_icon || fail "no large copy icon under the pointer"
# The program starts each browser before it reads the next event: once the stand-ins it
# started have ended, every start of the double-click has written its line.
browsers_done() { ! pgrep -f "$WORK/bin/xdg-open" >/dev/null; }
wait_until 10 browsers_done || fail "the browser stand-in did not end"
[ "$(opened_count)" -eq 1 ] || fail "a double-click on the verse opened it $(opened_count) times: $(cat "$OPENED")"

# The open list: the program's one override-redirect window. Sets LX LY LW LH.
list_geometry() {
    local id info
    id=$(menu_windows | head -n1)
    [ -n "$id" ] || return 1
    info=$(xwininfo -id "$id") || return 1
    LX=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    LY=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    LW=$(sed -n 's/^ *Width: *//p' <<<"$info")
    LH=$(sed -n 's/^ *Height: *//p' <<<"$info")
}
open_list() {
    xdotool mousemove 0 0
    click_at "$W" $((BOX_X + 84)) $((BOX_Y + 10)) 1
    wait_until 5 menu_open || fail "the list did not drop down"
    wait_settled "$(menu_windows | head -n1)"
    list_geometry || fail "the open list has no window"
    client_geometry "$W"
    e2e_log "list at $LX,$LY ${LW}x$LH; its box at $((CX + BOX_X)),$((CY + BOX_Y))"
}
# 35 rows of 13 pixels and at most a frame around them, as wide as the box or wider.
expect_list_size() {
    [ "$LH" -ge $((ROWS * ROW_H)) ] && [ "$LH" -le $((ROWS * ROW_H + 8)) ] ||
        fail "the open list is $LH pixels high, not $ROWS rows of $ROW_H pixels"
    [ "$LW" -ge "$BOX_W" ] && [ "$LW" -le $((BOX_W + 40)) ] ||
        fail "the open list is $LW pixels wide, the box $BOX_W"
    [ "$LX" -eq $((CX + BOX_X)) ] || fail "the open list starts at x $LX, the box at $((CX + BOX_X))"
}

# --- The list drops down below its box.
open_list
shot list-below >/dev/null || exit 1
# Right below the box, or over its last pixel row, as the toolkit places lists.
below=$((CY + BOX_Y + BOX_H))
[ "$LY" -eq "$below" ] || [ "$LY" -eq $((below - 1)) ] ||
    fail "the open list starts at y $LY, not below its box (which ends above y $below)"
expect_list_size
# The row under the keyboard cursor is marked, blue, and follows the keys: three rows
# down, the fourth row alone (the prompt is the first).
xdotool key Down Down Down
# The first and last pixel rows of the open list drawn in the cursor's blue, in a column
# right of the references' text.
marked_rows() {
    local picture
    picture=$(shot list-cursor) || return 1
    convert "$picture" -crop "1x$LH+$((LX + LW - 30))+$LY" +repage -depth 8 txt:- |
        awk -F'[ ,:]+' '/#0000FF/ { if (first == "") first = $2; last = $2 } END { print first, last }'
}
row_marked() {
    read -r FIRST LAST <<<"$(marked_rows)"
    # The row's edges are its dotted frame, blue or white in this column.
    [ -n "$FIRST" ] && [ $((LAST - FIRST + 1)) -ge $((ROW_H - 2)) ] && [ $((LAST - FIRST + 1)) -le "$ROW_H" ] &&
        [ "$FIRST" -ge $((3 * ROW_H)) ] && [ "$FIRST" -le $((3 * ROW_H + 3)) ]
}
wait_until 5 row_marked || fail "the fourth row is not marked as the cursor's (blue pixel rows: ${FIRST:-none} to ${LAST:-none})"
xdotool key Escape
wait_until 5 menu_closed || fail "the list did not close on Escape"

# --- Left and Right with the list open run the next-verse step: after a wrong pick, the
# step hides "Falsch", closes the list and sets it back to the prompt.
prompt=$start
# A pick that is always wrong: "Matthäus 5, 28", which no entry has. Matthäus comes first;
# its place is one after the Matthäus references that stand before it.
wrong_index=$(awk -F'\t' '$2 ~ /^Matthäus / { print $2 }' "$QUELVAR_SOURCE_DIR/calendar/verses.tsv" |
    sort -u | awk '{ sub(/^Matthäus /, ""); split($0, p, /, /); c = p[1] + 0; v = p[2] + 0
                     if (c < 5 || (c == 5 && v < 28)) n++ } END { print n + 1 }')
e2e_log "\"Matthäus 5, 28\" is item $wrong_index"
for key in Right Left; do
    open_list
    xdotool key --repeat "$wrong_index" --repeat-delay 40 Down
    menu_keys Return
    wait_until 5 menu_closed || fail "the list did not close after the pick"
    client_geometry "$W"
    falsch_shown() {
        LAST=$(shot wrong) || return 1
        local n
        n=$(pixels_differing "$prompt" $((CX + 264)) "$CY" "$LAST" $((CX + 264)) "$CY" 94 17) || return 1
        [ "$n" -gt 30 ]
    }
    wait_until 5 falsch_shown || fail "no \"Falsch\" after picking \"Matthäus 5, 28\""
    open_list
    xdotool key "$key"
    wait_until 5 menu_closed || fail "the list stayed open after $key"
    step_done() {
        xdotool mousemove 0 0
        LAST=$(shot "after-$key") || return 1
        local panel box
        panel=$(pixels_differing "$prompt" $((CX + 264)) "$CY" "$LAST" $((CX + 264)) "$CY" 94 17) || return 1
        box=$(pixels_differing "$prompt" $((CX + BOX_X)) $((CY + BOX_Y)) "$LAST" $((CX + BOX_X)) $((CY + BOX_Y)) "$BOX_W" "$BOX_H") || return 1
        [ "$panel" -eq 0 ] && [ "$box" -eq 0 ]
    }
    wait_until 5 step_done || fail "$key with the list open did not run the next-verse step (\"Falsch\" or the pick still shown)"
    e2e_log "$key with the list open: next verse"
done

# --- At the bottom of the screen the list drops up, above its box.
outer_geometry "$W"
bottom=$((SCREEN_H - OH - 2))
xdotool windowmove --sync "$W" 200 "$bottom" 2>/dev/null || xdotool windowmove "$W" 200 "$bottom"
wait_outer_at "$W" 200 "$bottom"
sleep 0.3 # let the program see the move
open_list
shot list-above >/dev/null || exit 1
# Right above the box, or over its first pixel row.
above=$((CY + BOX_Y))
[ $((LY + LH)) -eq "$above" ] || [ $((LY + LH)) -eq $((above + 1)) ] ||
    fail "the open list ends above y $((LY + LH)), not above its box (which starts at y $above)"
expect_list_size
xdotool key Escape
wait_until 5 menu_closed || fail "the list did not close on Escape"

close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
e2e_log "passed"
