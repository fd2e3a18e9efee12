#!/usr/bin/env bash
# The program places its window once when it appears and then leaves it to the user: a drag
# with the pointer leaves the window where it was dropped, and that place is stored at
# close. Also when the window manager would not put the window at the stored place.
source "$(dirname "$0")/lib.bash"
e2e_start drag "$@"

# Drags window $1 by $2,$3 with the pointer: Alt and the left button held inside the window
# (openbox moves a window so from anywhere in it), the pointer moved in steps, released.
drag_window() {
    local w=$1 dx=$2 dy=$3 x y i
    outer_geometry "$w"
    x=$((CX + 10))
    # The part of the window that is on the screen: it may stand partly above the top.
    y=$((CY < 0 ? 5 : CY + 5))
    [ "$y" -lt $((CY + CH)) ] || fail "no part of window $w is on the screen to grab"
    xdotool mousemove "$x" "$y"
    wait_until 3 pointer_at "$x" "$y" || fail "the pointer did not reach $x,$y"
    xdotool keydown alt mousedown 1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((x + dx * i / 10)) $((y + dy * i / 10))
        sleep 0.05
    done
    wait_until 3 pointer_at $((x + dx)) $((y + dy)) || fail "the pointer did not reach the drop point"
    xdotool mouseup 1 keyup alt
}

# The window's outer top-left as "X Y".
outer_of() { outer_geometry "$1"; echo "$OX $OY"; }

# Waits until window $1 has stood still for a second; prints where.
still_at() {
    local last="" now same=0 deadline=$((SECONDS + 20)) seen=""
    while [ "$SECONDS" -lt "$deadline" ]; do
        now=$(outer_of "$1") || { e2e_log "window $1 cannot be measured"; return 1; }
        [ "$now" = "$last" ] || seen="$seen|$now"
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            if [ "$same" -ge 10 ]; then
                echo "$now"
                return 0
            fi
        else
            same=0
        fi
        last=$now
        sleep 0.1
    done
    e2e_log "window $1 kept moving: ${seen:0:400}"
    return 1
}

# Watches window $1 for $2 seconds; fails when it leaves the place "$3".
stays_at() {
    local now deadline=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        now=$(outer_of "$1") || exit 1
        [ "$now" = "$3" ] || fail "the window was moved from where it was dropped ($3) to $now"
        sleep 0.05
    done
}

close_and_wait() {
    close_by_wm "$1"
    wait_app_exit 10
    [ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
}

# Drags the window at once after it appeared, checks that it stays where it was dropped
# and that closing stores that place.
drag_and_keep() {
    local w=$1 dx=$2 dy=$3 before dropped x y bx by
    before=$(outer_of "$w") || exit 1
    drag_window "$w" "$dx" "$dy"
    moved() { [ "$(outer_of "$w")" != "$before" ]; }
    wait_until 5 moved || fail "the drag did not move the window from $before"
    dropped=$(still_at "$w") || fail "the window did not come to rest after the drag"
    read -r x y <<<"$dropped"
    read -r bx by <<<"$before"
    e2e_log "dragged from $before to $dropped"
    # Dropped near where the pointer let go (the window manager may snap to an edge).
    [ $((x - bx - dx)) -le 25 ] && [ $((bx + dx - x)) -le 25 ] &&
        [ $((y - by - dy)) -le 25 ] && [ $((by + dy - y)) -le 25 ] ||
        fail "the window rests at $dropped, not where it was dropped (about $((bx + dx)) $((by + dy)))"
    # The program's placement must not take the window back; it used to, for 10 s.
    stays_at "$w" 4 "$dropped"
    shot "$4" >/dev/null || exit 1
    close_and_wait "$w"
    expect_hive 'Software\Quelvar\Position\Left' WertLeft "$x"
    expect_hive 'Software\Quelvar\Position\Top' WertTop "$y"
}

xdotool mousemove 0 0

# --- A stored place the window manager accepts: the window opens there and is the user's
# as soon as it stands there.
write_position 200 150
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
wait_outer_at "$W" 200 150
drag_and_keep "$W" 300 200 accepted

# --- A stored place the window manager refuses (far above the screen): the window stays
# where the window manager put it, and a drag is not undone.
write_position 300 -1000
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
placed=$(still_at "$W") || fail "the window does not come to rest at a refused place"
e2e_log "stored 300,-1000; the window manager put the window at $placed"
drag_and_keep "$W" 150 300 refused
e2e_log "passed"
