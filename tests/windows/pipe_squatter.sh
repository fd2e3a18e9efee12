#!/usr/bin/env bash
# A program of another name that serves the one-copy pipe first and answers like Quelvar is
# not obeyed: the start tells it nothing, says why and opens its own window.
#   pipe_squatter.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start pipe_squatter "$1"
peer=${QUELVAR_PIPE_PEER:?the pipe peer (pipe_peer.exe) is not given}

squat_log=$WORK/squat.log
wine "$peer" squat >"$squat_log" 2>&1 &
E2E_PIDS+=("$!")
wait_until 60 grep -q '^listening' "$squat_log" || fail "the squatter did not serve the pipe: $(cat "$squat_log")"

wine_app
window_or_end() { [ -n "$(find_window "$MAIN_TITLE")" ] || app_gone; }
wait_until 120 window_or_end || fail "no window \"$MAIN_TITLE\" within 120 s"
app_running || fail "the start obeyed the squatter: it ended without a window"
grep -q '^connected' "$squat_log" || fail "the start did not reach the squatter's pipe"
! grep -q '^request' "$squat_log" || fail "the start sent its request to the squatter: $(cat "$squat_log")"
wait_until 10 grep -q 'anderes Programm' "$APP_LOG" || fail "the start did not say why it runs on its own"
shot own-window >/dev/null
e2e_log "passed"
