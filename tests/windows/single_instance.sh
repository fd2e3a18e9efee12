#!/usr/bin/env bash
# One copy per user session under Wine: a second start hands over to the running copy,
# which shows its window again (restored from the taskbar, raised), and ends at once; a
# start that left half a request behind changes nothing for the next one.
#   single_instance.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start single_instance "$1"
peer=${QUELVAR_PIPE_PEER:?the pipe peer (pipe_peer.exe) is not given}

wine_app
first_pid=$APP_PID
W=$(wine_window 120) || fail "no window \"$MAIN_TITLE\" within 120 s"
sleep 1
xdotool windowminimize "$W"
hidden() { ! xwininfo -id "$W" 2>/dev/null | grep -q IsViewable; }
wait_until 10 hidden || fail "the window could not be minimised"

wine_app
wait_app_exit 60
[ "$APP_EXIT" -eq 0 ] || fail "the second start ended with $APP_EXIT"
shown() { xwininfo -id "$W" 2>/dev/null | grep -q IsViewable; }
wait_until 20 shown || fail "the running copy did not show its window again"
wait_until 10 is_active "$W" || fail "the running copy's window is not the active one"
count=$(xdotool search --onlyvisible --name "^${MAIN_TITLE}\$" | wc -l)
[ "$count" -eq 1 ] || fail "$count windows \"$MAIN_TITLE\", not one"
kill -0 "$first_pid" 2>/dev/null || fail "the first copy ended"
shot raised >/dev/null

# A client that sends "sho" and leaves: what it sent goes with its connection. The running
# copy's next connection may take the freed one's place in memory, so a few rounds, one
# right after the other.
for round in 1 2 3 4 5; do
    wine "$peer" half || fail "round $round: the half request reached no running copy"
    wine_app
    wait_app_exit 30
    [ "$APP_EXIT" -eq 0 ] || fail "round $round: the start after a half request ended with $APP_EXIT"
done
e2e_log "ok: five starts after half requests handed over"
shown || fail "the running copy's window is not shown"
count=$(xdotool search --onlyvisible --name "^${MAIN_TITLE}\$" | wc -l)
[ "$count" -eq 1 ] || fail "$count windows \"$MAIN_TITLE\" after the half requests, not one"
kill -0 "$first_pid" 2>/dev/null || fail "the first copy ended"
e2e_log "passed"
