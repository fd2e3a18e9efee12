#!/usr/bin/env bash
# Windows of one size under a real window manager. The main window and the about box tell
# the window manager, in each of the hints it reads, that they have one size and take no
# maximise: their size hints hold the same minimum and maximum, their Motif hints offer no
# maximise function or button, and the window manager allows them no maximise. The main
# window keeps its minimise and close buttons, the about box its close button alone (no
# minimise in its Motif hints).
# openbox does not take buttons away for the Motif hints, and it keeps the maximise
# button's place, in its disabled look, whenever a button stands between it and the
# caption (its default layout is icon, caption, minimise, maximise, close): a click on it,
# and a double-click on the title bar, change nothing.
source "$(dirname "$0")/lib.bash"
e2e_start one_size "$@"

# The Motif hints' bits.
MWM_FLAG_FUNCTIONS=0x1 MWM_FLAG_DECORATIONS=0x2
MWM_ALL=0x1
MWM_FUNC_MINIMIZE=0x8 MWM_FUNC_MAXIMIZE=0x10 MWM_FUNC_CLOSE=0x20
MWM_DECOR_TITLE=0x8 MWM_DECOR_MINIMIZE=0x20 MWM_DECOR_MAXIMIZE=0x40

has_bit() { (($1 & $2)); }

# Checks the hints of window $1, of client size $2 x $3; $4 is "minimise" when the window
# has a minimise button.
expect_one_size() {
    local id=$1 w=$2 h=$3 minimise=$4 hints motif actions flags functions decorations
    hints=$(xprop -id "$id" WM_NORMAL_HINTS) || fail "no size hints on window $id"
    grep -qx "	*program specified minimum size: $w by $h" <<<"$hints" ||
        fail "the minimum size is not $w x $h: $hints"
    grep -qx "	*program specified maximum size: $w by $h" <<<"$hints" ||
        fail "the maximum size is not $w x $h: $hints"

    motif=$(xprop -id "$id" _MOTIF_WM_HINTS)
    [[ $motif =~ =\ *(0x[0-9a-f]+),\ *(0x[0-9a-f]+),\ *(0x[0-9a-f]+) ]] ||
        fail "no Motif hints on window $id: $motif"
    flags=${BASH_REMATCH[1]} functions=${BASH_REMATCH[2]} decorations=${BASH_REMATCH[3]}
    has_bit "$flags" $MWM_FLAG_FUNCTIONS || fail "the Motif hints leave the functions to the window manager: $motif"
    has_bit "$flags" $MWM_FLAG_DECORATIONS || fail "the Motif hints leave the buttons to the window manager: $motif"
    # The "all" bit turns the meaning of the other bits round.
    if has_bit "$functions" $MWM_ALL || has_bit "$functions" $MWM_FUNC_MAXIMIZE; then
        fail "the Motif hints offer maximise as a function: $motif"
    fi
    if has_bit "$decorations" $MWM_ALL || has_bit "$decorations" $MWM_DECOR_MAXIMIZE; then
        fail "the Motif hints ask for a maximise button: $motif"
    fi
    has_bit "$functions" $MWM_FUNC_CLOSE || fail "the Motif hints take away closing: $motif"
    has_bit "$decorations" $MWM_DECOR_TITLE || fail "the Motif hints take away the title bar: $motif"
    if [ "$minimise" = minimise ]; then
        has_bit "$functions" $MWM_FUNC_MINIMIZE || fail "the Motif hints take away minimising: $motif"
        has_bit "$decorations" $MWM_DECOR_MINIMIZE || fail "the Motif hints take away the minimise button: $motif"
    else
        has_bit "$functions" $MWM_FUNC_MINIMIZE && fail "the Motif hints offer minimising: $motif"
        has_bit "$decorations" $MWM_DECOR_MINIMIZE && fail "the Motif hints ask for a minimise button: $motif"
    fi

    actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
    grep -q '_NET_WM_ACTION_MAXIMIZE' <<<"$actions" && fail "openbox allows maximising: $actions"
    grep -q '_NET_WM_ACTION_RESIZE' <<<"$actions" && fail "openbox allows resizing: $actions"
    grep -q '_NET_WM_ACTION_CLOSE' <<<"$actions" || fail "openbox does not allow closing: $actions"
    if [ "$minimise" = minimise ]; then
        grep -q '_NET_WM_ACTION_MINIMIZE' <<<"$actions" || fail "openbox does not allow minimising: $actions"
    fi
    e2e_log "window $id: $(tr '\n' ' ' <<<"$motif")"
}

# The outer frame as "x y w h".
frame_now() { outer_geometry "$1"; echo "$OX $OY $OW $OH"; }

xdotool mousemove 0 0
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
expect_one_size "$W" "$CLIENT_W" "$CLIENT_H" minimise
shot main >/dev/null || exit 1

# openbox's maximise place: the second button from the right end of the title bar (its
# layout is icon, caption, minimise, maximise, close). The left button maximises, the
# middle one vertically, the right one horizontally; a double-click on the caption too.
before=$(frame_now "$W")
outer_geometry "$W"
max_x=$((OX + OW - 27)) title_y=$((OY + FT / 2))
for button in 1 2 3; do
    xdotool mousemove "$max_x" "$title_y" click "$button"
done
xdotool mousemove $((OX + OW / 2)) "$title_y" click --repeat 2 --delay 80 1
# openbox handles what reaches it in turn: once it has made a move asked after the clicks,
# it has handled the clicks, and a maximise would have changed the frame's size or state.
read -r _ _ width height <<<"$before"
timeout 10 xdotool windowmove --sync "$W" $((OX + 20)) $((OY + 20)) ||
    fail "openbox did not move the window"
read -r _ _ w h <<<"$(frame_now "$W")"
[ "$w $h" = "$width $height" ] || fail "the window's frame went from $before to $(frame_now "$W")"
! xprop -id "$W" _NET_WM_STATE | grep -q MAXIMIZED || fail "the window is maximised"
client_geometry "$W"
[ "$CW" -eq "$CLIENT_W" ] && [ "$CH" -eq "$CLIENT_H" ] || fail "the window is ${CW}x$CH"
shot after-maximise >/dev/null || exit 1

# The about box, from the menu.
xdotool windowactivate "$W" 2>/dev/null || true
wait_until 5 is_active "$W" || fail "the window could not be activated"
xdotool key Menu
wait_until 5 menu_open || fail "the Menu key opened no menu"
sleep 0.3 # the menu takes the keyboard once it is mapped
xdotool key i
A=$(wait_window "Info...") || exit 1
expect_one_size "$A" 385 298 no-minimise
shot about >/dev/null || exit 1

xdotool key --window "$A" Escape
wait_until 5 window_gone "Info..." || fail "the about box did not close on Escape"
close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
e2e_log "passed"
