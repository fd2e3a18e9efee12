#!/usr/bin/env bash
# A session bus that takes connections but never answers (its daemon stopped), or stops in
# the middle of its first answer, does not keep the window away: the toolkit's
# accessibility bridge would wait for it while the controls are built. The window appears
# within seconds and works, and closing it ends the program at once; a bus that answers in
# time is used as ever (screen_reader.sh). Screen readers are given up for such a run: the
# bridge asks the session bus once, at the start, and the window is not read even once the
# bus answers again; the next start reads as ever.
source "$(dirname "$0")/lib.bash"
e2e_start frozen_bus "$@"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"

dbus-daemon --session --nofork --nosyslog --print-address=3 3>"$WORK/bus" >"$WORK/dbus.log" 2>&1 &
bus=$!
E2E_PIDS+=($bus)
wait_until 10 test -s "$WORK/bus" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus")
export DBUS_SESSION_BUS_ADDRESS
unset NO_AT_BRIDGE
kill -STOP "$bus"
trap 'kill -CONT "$bus" 2>/dev/null; e2e_cleanup' EXIT

xdotool mousemove 0 0
# Starts the program as under a desktop with a screen reader running (the bridge asks the
# bus) and waits for its window; W.
start_frozen() {
    local started=$SECONDS
    start_app QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
    W=$(wait_window "$MAIN_TITLE" 20) || exit 1
    e2e_log "the window appeared after $((SECONDS - started)) s with the session bus stopped"
}
# Closing the window through the window manager ends the program at once, its place stored.
close_frozen() {
    close_by_wm "$W"
    wait_app_exit 10
    [ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing"
}

# The browser a click on the verse starts gets the desktop's session bus back, not the
# stand-in that kept it from the toolkit (a stand-in xdg-open notes its environment).
mkdir -p "$WORK/bin"
printf '#!/bin/sh\nenv >"%s/browser.env"\n' "$WORK" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
start_frozen PATH="$WORK/bin:$PATH"
shot frozen >/dev/null
pointer_to "$W" 60 20
xdotool click 1
wait_until 10 test -s "$WORK/browser.env" || fail "a click on the verse started no browser"
given=$(grep -m1 '^DBUS_SESSION_BUS_ADDRESS=' "$WORK/browser.env" | cut -d= -f2-)
[ "$given" = "$DBUS_SESSION_BUS_ADDRESS" ] ||
    fail "the browser got the session bus '$given', not '$DBUS_SESSION_BUS_ADDRESS'"
close_frozen
hive_has_key 'Software\Quelvar\Position\Left' || fail "closing stored nothing"

# A bus that answers one byte of its first line and then nothing more.
python3 - "$WORK/stalling.bus" >"$WORK/stalling.log" 2>&1 <<'PY' &
import socket, sys, time
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    client, _ = server.accept()
    client.recv(256)
    client.sendall(b"O")
    held.append(client)
PY
E2E_PIDS+=($!)
wait_until 10 test -S "$WORK/stalling.bus" || fail "the stalling bus did not start"
start_frozen DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/stalling.bus"
close_frozen

# The desktop's own accessibility bus, started while the session bus answered, as at log-in.
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
reader=(/usr/bin/python3 "$QUELVAR_SOURCE_DIR/tests/e2e/screen_reader.py")
"${reader[0]}" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
kill -CONT "$bus"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/launcher.log" 2>&1 &
launcher=$!
E2E_PIDS+=($launcher)
# The screen reader's registry up before the session bus stops.
"${reader[0]}" -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' ||
    fail "the accessibility registry did not start"
reads() { "${reader[@]}" read "$MAIN_TITLE" >"$WORK/read" 2>"$WORK/read.err"; }
day=$(date +%-j)
text=$(awk -F'\t' -v day="$day" '$1 == day { print $3; exit }' "$QUELVAR_SOURCE_DIR/calendar/verses.tsv")

# Stopped at the start: not read, also once the session bus answers again.
kill -STOP "$bus"
start_frozen AT_SPI_BUS_ADDRESS=
kill -CONT "$bus"
sleep 3
! reads || fail "the window is read although its start gave screen readers up"
close_frozen

# The next start with a bus that answers is read as ever.
start_frozen AT_SPI_BUS_ADDRESS=
wait_until 15 reads || fail "the screen reader does not find the window: $(cat "$WORK/read.err")"
grep -qxF "label	$text	$text" "$WORK/read" ||
    fail "the screen reader does not read today's verse: $(tr '\t\n' '|;' <"$WORK/read")"
close_frozen

# Both buses stopped: the window appears all the same.
kill -STOP "$bus"
a11y_bus=$(pgrep -P "$launcher" -x dbus-daemon) || fail "no accessibility bus daemon found"
E2E_PIDS+=($a11y_bus)
trap 'kill -CONT "$bus" "$a11y_bus" 2>/dev/null; e2e_cleanup' EXIT
kill -STOP "$a11y_bus"
start_frozen AT_SPI_BUS_ADDRESS=
close_frozen
e2e_log "passed"
