#!/usr/bin/env bash
# The Windows program under Wine, from a first start in a fresh prefix: the window with its
# caption, client size and today's verse; the copy icon; a design and the autostart from
# the menu, into the registry; the position stored on closing and found again at the next
# start.
#   journey.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start journey "$1"

# ---- First start: caption, client size 358 x 125.
wine_app
W=$(wine_window 120) || fail "no window \"$MAIN_TITLE\" within 120 s"
wait_until 10 client_size_is "$W" 358 125 || {
    client_geometry "$W"
    fail "client area ${CW}x$CH, not 358x125"
}
# A fixed border: the window manager is told the one size, offers no resizing and draws no
# resize handle below the window (a strip as thick as the handle, where a Windows window
# with a resizing frame has one).
hints=$(xprop -id "$W" WM_NORMAL_HINTS)
grep -q 'minimum size: 358 by 125' <<<"$hints" && grep -q 'maximum size: 358 by 125' <<<"$hints" ||
    fail "the window manager is not told the one size: $hints"
! xprop -id "$W" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_RESIZE ||
    fail "the window manager offers to resize the window"
frame_extents "$W"
[ "$FB" -eq "$FL" ] || fail "the frame is $FB pixels thick below the window and $FL at its side"
sleep 1
shot first >/dev/null

# ---- The copy icon puts today's verse on the clipboard as "Text (Reference)".
expected=$(todays_copy_text)
[ -n "$expected" ] || fail "no line for today in verses.tsv"
# Over the picture left of the verse the small icons come up (copy at 19,100).
pointer_to "$W" 6 60
sleep 0.3
pointer_to "$W" 8 62
sleep 1
click_at "$W" 27 108 1
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
copied_today() { [ "$(clipboard)" = "$expected" ]; }
wait_until 10 copied_today || fail "the clipboard holds '$(clipboard)', not '$expected'"
e2e_log "copied: $expected"

# ---- A design from the menu lands in HKCU\Software\Quelvar\Design.
wine_menu "$W" Down Right Down Return
design_is_2() { [ "$(reg_value 'HKCU\Software\Quelvar\Design' Nr)" = 2 ]; }
wait_until 20 design_is_2 || fail "Design\\Nr is '$(reg_value 'HKCU\Software\Quelvar\Design' Nr)', not 2"
sleep 1
shot paper >/dev/null

# ---- "Autostart an" writes the Run value with the quoted program path; "Autostart aus"
# removes it.
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
wine_menu "$W" Down Down Return
run_written() { [ "$(reg_value "$run_key" Quelvar)" = "\"$EXE_WIN\"" ]; }
wait_until 20 run_written || fail "the Run value is '$(reg_value "$run_key" Quelvar)', not \"$EXE_WIN\""
wine_menu "$W" Down Down Down Return
run_gone() { ! reg_has_value "$run_key" Quelvar; }
wait_until 20 run_gone || fail "the Run value is still there after \"Autostart aus\""
e2e_log "autostart on and off"

# ---- Closing stores the position; the next start comes back there.
xdotool windowmove "$W" 120 90
sleep 1
client_geometry "$W"
placedX=$CX placedY=$CY
close_by_wm "$W"
wait_app_exit 30
stored=$(reg_value 'HKCU\Software\Quelvar\Position\Left' WertLeft)
[ -n "$stored" ] || fail "no position stored on closing"
e2e_log "stored left $stored, top $(reg_value 'HKCU\Software\Quelvar\Position\Top' WertTop)"
wine_app
W=$(wine_window 120) || fail "no window at the second start"
back_at_place() { client_geometry "$W"; [ "$CX" -eq "$placedX" ] && [ "$CY" -eq "$placedY" ]; }
wait_until 10 back_at_place || fail "the window came back at $CX,$CY, not at $placedX,$placedY"
shot second-start >/dev/null
e2e_log "passed"
