#!/usr/bin/env bash
# A saved X session: the program does not register with the session manager (starting at
# log-in is its autostart entry), so no session saves it; a start with the options a session
# saved for earlier versions (-session <id>) opens the window as always, and with a copy
# already running (as autostart starts it) it hands over: still one window.
source "$(dirname "$0")/lib.bash"
e2e_start session "$@"
command -v python3 >/dev/null || fail "python3 is not installed"

window_count() { xdotool search --onlyvisible --name "^${MAIN_TITLE}\$" 2>/dev/null | wc -l; }
one_window() { [ "$(window_count)" -eq 1 ]; }

# The session manager's socket: notes every client that connects (and lets it go, so that
# the toolkit goes on without a session).
python3 - "$WORK/ice" "$WORK/connected" <<'PY' &
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(8)
while True:
    client, _ = server.accept()
    with open(sys.argv[2], "a") as notes:
        notes.write("connected\n")
    client.close()
PY
E2E_PIDS+=($!)
wait_until 10 test -S "$WORK/ice" || fail "the session manager's socket did not appear"
export SESSION_MANAGER="local/$(hostname):$WORK/ice"
session_id=10d6f3a4b2c1000170841229400000012340000_1712345678_123456

# Restarted by a session that an earlier version let it join: the window as always, and no
# registering.
E2E_APP_COUNT=$((E2E_APP_COUNT + 1))
APP_LOG=$WORK/app-session.log
"$QUELVAR" -session "$session_id" >"$APP_LOG" 2>&1 &
APP_PID=$!
E2E_PIDS+=("$APP_PID")
W=$(wait_window "$MAIN_TITLE") || exit 1
shot restored >/dev/null || exit 1
first=$APP_PID

# Autostart's start and the session's once more, while it runs: each hands over and ends.
for start in autostart session; do
    code=0
    if [ "$start" = session ]; then
        timeout 60 "$QUELVAR" -session "$session_id" >"$WORK/$start.log" 2>&1 || code=$?
    else
        timeout 60 "$QUELVAR" >"$WORK/$start.log" 2>&1 || code=$?
    fi
    [ "$code" -eq 0 ] || fail "the $start start ended with $code: $(cat "$WORK/$start.log")"
    [ ! -s "$WORK/$start.log" ] || fail "the $start start printed: $(cat "$WORK/$start.log")"
    wait_until 5 one_window || fail "$(window_count) windows after the $start start, expected 1"
    kill -0 "$first" 2>/dev/null || fail "the running copy ended"
done
# A connection of the test's own comes after any of the program's; the session manager
# takes them in turn and lets each go once it has noted it. Once it has let this one go,
# the only one noted must be it.
python3 - "$WORK/ice" <<'PY' || fail "the session manager did not take the test's connection"
import socket, sys
client = socket.socket(socket.AF_UNIX)
client.connect(sys.argv[1])
client.settimeout(10)
client.recv(1)
PY
[ "$(wc -l <"$WORK/connected")" -eq 1 ] || fail "the program registered with the session manager"
close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
e2e_log "passed"
