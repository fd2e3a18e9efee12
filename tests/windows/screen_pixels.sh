#!/usr/bin/env bash
# The window's place in screen pixels, as Windows reports the window's rectangle, at 96 dpi
# and at 144 dpi (a scale of 1.5, where the window and its pictures are drawn half as large
# again): a first start centres the rectangle on the screen, a stored 300,200 puts it
# there (where the window comes up, not moved there after), the menu icon opens the menu
# beside it, and closing stores where it stands.
#   screen_pixels.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start screen_pixels "$1"
stand_in=${QUELVAR_STAND_IN:?the stand-in (stand_in.exe) is not given}
cp "$stand_in" "$WINEPREFIX/drive_c/stand_in.exe"
left_key='HKCU\Software\Quelvar\Position\Left'
top_key='HKCU\Software\Quelvar\Position\Top'

# The rectangle Windows reports for the main window: sets RL RT RW RH.
window_rect() {
    local rect
    rect=$(wine 'C:\stand_in.exe' window-rect "$MAIN_TITLE" 2>/dev/null | tr -d '\r') || return 1
    read -r RL RT RW RH <<<"$rect"
    [ -n "$RH" ]
}
rect_at() { window_rect && [ "$RL,$RT" = "$1,$2" ]; }
# Starts the program; W is its window. The window comes up where it belongs, not first
# somewhere else to be moved there after (a pixel's rounding at 144 dpi aside).
start_window() {
    wine_app
    local deadline=$((SECONDS + 120)) firstX="" firstY=""
    W=""
    while [ -z "$W" ] && [ "$SECONDS" -lt "$deadline" ]; do
        W=$(find_window "$MAIN_TITLE")
        [ -n "$W" ] || sleep 0.02
    done
    [ -n "$W" ] || fail "$dpi dpi: no window \"$MAIN_TITLE\" within 120 s"
    client_geometry "$W"
    firstX=$CX firstY=$CY
    wait_settled "$W"
    client_geometry "$W"
    local dx=$((CX - firstX)) dy=$((CY - firstY))
    ((dx * dx <= 1 && dy * dy <= 1)) ||
        fail "$dpi dpi: the window came up at $firstX,$firstY and was moved to $CX,$CY after"
}
stop_window() {
    close_by_wm "$W"
    wait_app_exit 30
}

for row in "96 358 125" "144 537 188"; do
    read -r dpi width height <<<"$row"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
        fail "could not set $dpi dpi"
    wine reg delete 'HKCU\Software\Quelvar' /f >/dev/null 2>&1

    # ---- First start: the rectangle in the middle of the screen (halves toward zero).
    start_window
    client_size_is "$W" "$width" "$height" || {
        client_geometry "$W"
        fail "$dpi dpi: client area ${CW}x$CH, not ${width}x$height"
    }
    window_rect || fail "$dpi dpi: Windows reports no rectangle for the window"
    x=$(((SCREEN_W - RW) / 2)) y=$(((SCREEN_H - RH) / 2))
    wait_until 5 rect_at "$x" "$y" ||
        fail "$dpi dpi: first start at $RL,$RT ($RW x $RH), not in the middle at $x,$y"
    e2e_log "$dpi dpi: centred at $RL,$RT ($RW x $RH)"

    # ---- Moved and closed: the place Windows reports is stored.
    xdotool windowmove "$W" 140 110
    sleep 1
    window_rect || fail "$dpi dpi: no rectangle after the move"
    movedX=$RL movedY=$RT
    stop_window
    stored="$(reg_value "$left_key" WertLeft),$(reg_value "$top_key" WertTop)"
    [ "$stored" = "$movedX,$movedY" ] ||
        fail "$dpi dpi: closing at $movedX,$movedY stored $stored"
    e2e_log "$dpi dpi: closed at $movedX,$movedY, stored $stored"

    # ---- A stored 300,200 puts the rectangle there.
    wine reg add "$left_key" /v WertLeft /t REG_SZ /d 300 /f >/dev/null 2>&1
    wine reg add "$top_key" /v WertTop /t REG_SZ /d 200 /f >/dev/null 2>&1
    start_window
    wait_until 5 rect_at 300 200 || fail "$dpi dpi: stored 300,200, the window stands at $RL,$RT"
    shot "$dpi" >/dev/null
    # The menu icon opens the menu 80 to the right of the rectangle and 52 above it, in the
    # window's own scale (a menu drawn half as large again at 144 dpi).
    menuX=$((300 + 80 * dpi / 96)) menuY=$((200 - 52 * dpi / 96))
    pointer_to "$W" $((8 * width / 358)) $((62 * width / 358))
    sleep 0.3
    pointer_to "$W" $((10 * width / 358)) $((64 * width / 358))
    sleep 1
    click_at "$W" $((80 * width / 358)) $((108 * width / 358)) 1
    wait_until 10 menu_open || fail "$dpi dpi: the menu icon opened no menu"
    menu=$(menu_windows | head -n1)
    client_geometry "$menu"
    [ "$CX,$CY" = "$menuX,$menuY" ] ||
        fail "$dpi dpi: the menu icon opened the menu at $CX,$CY, not at $menuX,$menuY"
    xdotool key Escape
    wait_until 10 menu_closed || fail "$dpi dpi: the menu did not close"
    stop_window
    stored="$(reg_value "$left_key" WertLeft),$(reg_value "$top_key" WertTop)"
    [ "$stored" = "300,200" ] || fail "$dpi dpi: closed where it opened, stored $stored"
    e2e_log "$dpi dpi: stored 300,200 opens and closes there"
done
e2e_log "passed"
