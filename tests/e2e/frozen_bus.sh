#!/usr/bin/env bash
# A session bus that takes connections but never answers (its daemon stopped) does not keep
# the window away: the toolkit's accessibility bridge would wait for it while the controls
# are built. The window appears within seconds and works; a bus that answers in time is
# used as ever (screen_reader.sh). A screen reader still reads the window through the
# accessibility bus the desktop announces on the X root window, when that bus is the
# user's own and answers; one that is not is left alone. Without one, the screen reader
# finds the window once the session bus answers again.
source "$(dirname "$0")/lib.bash"
e2e_start frozen_bus "$@"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
command -v dbus-send >/dev/null || skip "dbus-send is not installed"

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
# Closing the window through the window manager ends the program, its place stored.
close_frozen() {
    close_by_wm "$W"
    wait_app_exit 20
    [ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing"
}

start_frozen
shot frozen >/dev/null
close_frozen
hive_has_key 'Software\Quelvar\Position\Left' || fail "closing stored nothing"

# An accessibility bus announced on the root window by someone else, or where someone else
# can change it, is not connected to. A plain bus stands in for it; the connections on it
# tell whether the program came. Another user's socket needs root to be made here.
announce() { xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$1"; }
names_on() { dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.ListNames | grep -c '":'; }
cases=("own 0700 used")
if [ "$(id -u)" -eq 0 ]; then
    cases+=("nobody 0700 unused" "own 0777 unused")
else
    e2e_log "not root: the cases of another user's socket are left out"
fi
for case in "${cases[@]}"; do
    read -r owner mode expected <<<"$case"
    folder=$WORK/announced-$owner-$mode
    mkdir -p "$folder"
    chmod "$mode" "$folder"
    dbus-daemon --session --nofork --nosyslog --address="unix:path=$folder/bus" \
        >"$WORK/announced.log" 2>&1 &
    plain=$!
    E2E_PIDS+=($plain)
    wait_until 10 test -S "$folder/bus" || fail "the announced bus did not start"
    [ "$owner" = own ] || chown 65534 "$folder/bus"
    address="unix:path=$folder/bus"
    before=$(names_on "$address")
    announce "$address"
    start_frozen
    after=$(names_on "$address")
    close_frozen
    kill "$plain"
    if [ "$expected" = used ]; then
        [ "$after" -gt "$before" ] || fail "the program did not connect to its own announced bus ($case)"
    else
        [ "$after" -eq "$before" ] || fail "the program connected to a bus it must not trust ($case)"
    fi
    e2e_log "announced bus, $case: $before connections before, $after with the program"
done

# The desktop's own accessibility bus, started while the session bus answered, as at log-in.
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
reader=(/usr/bin/python3 "$QUELVAR_SOURCE_DIR/tests/e2e/screen_reader.py")
"${reader[0]}" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
xprop -root -remove AT_SPI_BUS
kill -CONT "$bus"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/launcher.log" 2>&1 &
launcher=$!
E2E_PIDS+=($launcher)
announced() { xprop -root AT_SPI_BUS 2>/dev/null | grep -q '= "unix:'; }
wait_until 10 announced || fail "the accessibility bus was not announced on the root window"
AT_SPI_BUS_ADDRESS=$(xprop -root AT_SPI_BUS | sed 's/^[^"]*"//; s/"$//')
export AT_SPI_BUS_ADDRESS
# The screen reader's registry up before the session bus stops.
"${reader[0]}" -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' ||
    fail "the accessibility registry did not start"
kill -STOP "$bus"

# The program is not told the address: it finds it on the root window.
start_frozen AT_SPI_BUS_ADDRESS=
"${reader[@]}" read "$MAIN_TITLE" >"$WORK/read" 2>"$WORK/read.err" ||
    fail "the screen reader does not find the window: $(cat "$WORK/read.err")"
day=$(date +%-j)
text=$(awk -F'\t' -v day="$day" '$1 == day { print $3; exit }' "$QUELVAR_SOURCE_DIR/calendar/verses.tsv")
grep -qxF "label	$text	$text" "$WORK/read" ||
    fail "the screen reader does not read today's verse: $(tr '\t\n' '|;' <"$WORK/read")"
e2e_log "read with the session bus stopped: $(tr '\t\n' '|;' <"$WORK/read")"
# Still so when the session bus answers again.
kill -CONT "$bus"
sleep 1
"${reader[@]}" read "$MAIN_TITLE" >"$WORK/read" 2>"$WORK/read.err" ||
    fail "the window is gone from the accessibility bus once the session bus answers"
close_frozen

# No accessibility bus announced (a desktop under Wayland, a launcher that does not announce
# it): the window appears without accessibility, and a screen reader finds it once the
# session bus answers again.
xprop -root -remove AT_SPI_BUS
kill -STOP "$bus"
start_frozen AT_SPI_BUS_ADDRESS=
reads() { "${reader[@]}" read "$MAIN_TITLE" >"$WORK/read" 2>"$WORK/read.err"; }
! reads || fail "the window is on the accessibility bus while the session bus is stopped"
kill -CONT "$bus"
wait_until 15 reads ||
    fail "the screen reader does not find the window once the session bus answers: $(cat "$WORK/read.err")"
grep -qxF "label	$text	$text" "$WORK/read" ||
    fail "after the pause the screen reader does not read today's verse: $(tr '\t\n' '|;' <"$WORK/read")"
e2e_log "read once the session bus answered again: $(tr '\t\n' '|;' <"$WORK/read")"
close_frozen

# Both buses stopped: the window appears all the same, without accessibility.
kill -STOP "$bus"
a11y_bus=$(pgrep -P "$launcher" -x dbus-daemon) || fail "no accessibility bus daemon found"
E2E_PIDS+=($a11y_bus)
trap 'kill -CONT "$bus" "$a11y_bus" 2>/dev/null; e2e_cleanup' EXIT
kill -STOP "$a11y_bus"
start_frozen AT_SPI_BUS_ADDRESS=
close_frozen
e2e_log "passed"
