#!/usr/bin/env bash
# The hover icons come up over the picture and grow under the pointer; the context menu
# opens on a right click, hides them, and its design submenu switches the picture to
# "Paper", which is stored and comes back at the next start.
source "$(dirname "$0")/lib.bash"
e2e_start hover_and_menu "$@"

xdotool mousemove 0 0
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
client_geometry "$W"
before=$(shot before) || exit 1
e2e_log "window shown"

# Waits until the client rectangle X,Y,W,H differs from (or, with "same", equals) the
# same place in picture $1; the last screenshot is left in $LAST.
region_changes() {
    local reference=$1 mode=$2 x=$3 y=$4 w=$5 h=$6 n
    client_geometry "$W"
    LAST=$(shot "$7") || return 1
    n=$(pixels_differing "$reference" $((RX + x)) $((RY + y)) "$LAST" $((CX + x)) $((CY + y)) "$w" "$h") || return 1
    if [ "$mode" = differs ]; then [ "$n" -gt 20 ]; else [ "$n" -eq 0 ]; fi
}
RX=$CX RY=$CY

# Over the picture (left of the verse): the small copy icon comes up.
pointer_to "$W" 6 60
wait_until 5 region_changes "$before" differs 19 100 17 17 icons ||
    fail "no small copy icon at client 19,100 after moving over the picture"
icons=$LAST
e2e_log "small icons shown"
# Resting on the small copy icon: the large one takes its place (a larger area changes).
pointer_to "$W" 27 108
wait_until 5 region_changes "$icons" differs 15 97 25 25 large-copy-icon ||
    fail "the large copy icon did not replace the small one"
RX=$CX RY=$CY
e2e_log "large copy icon shown"

# A right click on the picture opens the menu and hides the icons at once.
open_menu "$W" 350 6
client_geometry "$W"
menu=$(shot menu) || exit 1
# The bottom-left corner (the icon bar) looks as before the icons came up.
n=$(pixels_differing "$before" "$RX" $((RY + 95)) "$menu" "$CX" $((CY + 95)) 100 28) || exit 1
[ "$n" -eq 0 ] || fail "the hover icons are still on screen while the menu is open ($n pixels)"

# "Hintergrundbild" (the first item) opens the design submenu; "Paper" is its second item.
M=$(menu_windows | head -n1)
pointer_to "$M" 40 11
wait_until 5 menu_open 2 || fail "the design submenu did not open"
S=$(menu_windows | grep -vx "$M" | head -n1)
[ -n "$S" ] || fail "cannot tell the submenu from the menu"
client_geometry "$S"
itemHeight=$((CH / 6))
click_at "$S" 40 $((itemHeight + itemHeight / 2)) 1
wait_until 5 menu_closed || fail "the menu did not close after choosing Paper"
xdotool mousemove 0 0

# The parchment picture: a light, warm beige where no text stands.
beige() {
    client_geometry "$W"
    LAST=$(shot "$1") || return 1
    local spot x y r g b
    for spot in "5 5" "352 5"; do
        read -r x y <<<"$spot"
        read -r r g b <<<"$(pixel "$LAST" $((CX + x)) $((CY + y)))"
        [ "$r" -ge 150 ] && [ "$r" -ge "$g" ] && [ "$g" -gt "$b" ] && [ $((r - b)) -ge 25 ] || return 1
    done
}
wait_until 5 beige paper || fail "no parchment picture after choosing Paper"
expect_hive 'Software\Quelvar\Design' Nr 2

close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"

# The next start shows Paper again.
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
wait_until 5 beige paper-restarted || fail "the next start does not show the parchment picture"
expect_hive 'Software\Quelvar\Design' Nr 2
close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
e2e_log "passed"
