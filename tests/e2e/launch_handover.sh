#!/usr/bin/env bash
# A second start under a window manager that keeps programs from taking the focus while the
# user works in another window (mutter's focus-stealing prevention), with another program
# holding the focus: mutter as the window manager of an X server, and mutter as the Wayland
# compositor that GNOME is, with the program under XWayland. Started by a launcher (with a
# startup id that carries the time of the launch), the running copy's window comes to the
# front, also from minimised, and the launcher's feedback ends; started without one, the
# window stays behind and is marked as wanting attention until the user goes to it. The
# window's state is followed as it changes (xprop -spy), not read once.
source "$(dirname "$0")/lib.bash"
e2e_setup launch_handover "$@"
for tool in Xvfb mutter dbus-daemon xdotool xwininfo xprop xdpyinfo import; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
# A launcher gives a start a startup id only when the desktop entry asks for the launch's
# feedback.
grep -qx 'StartupNotify=true' "$QUELVAR_SOURCE_DIR/resources/quelvar.desktop.in" ||
    fail "the desktop entry does not say StartupNotify=true: launchers would give no startup id"
DESKTOP=${QUELVAR_X11_DESKTOP:-$(dirname "$QUELVAR")/tests/x11_desktop}
[ -x "$DESKTOP" ] || fail "no desktop stand-in at $DESKTOP"

# mutter wants a session bus: one of its own, which the program does not see.
dbus-daemon --session --nofork --address="unix:path=$WORK/mutter-bus" >"$WORK/bus.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 10 test -S "$WORK/mutter-bus" || skip "no session bus for mutter"
MUTTER_BUS=unix:path=$WORK/mutter-bus

states() { xprop -id "$W" _NET_WM_STATE 2>/dev/null; }
marked() { states | grep -q _NET_WM_STATE_DEMANDS_ATTENTION; }
wm_state() { xprop -id "$W" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: *//p'; }
is_normal() { [ "$(wm_state)" = Normal ]; }
is_iconic() { [ "$(wm_state)" = Iconic ]; }

# The user works in the other window: it has the focus, and the window manager the time
# of the user's last key.
work_elsewhere() {
    local attempt
    for attempt in 1 2 3; do
        xdotool windowactivate --sync "$O" >/dev/null 2>&1 || true
        wait_until 3 is_active "$O" && break
    done
    is_active "$O" || fail "the other program did not get the focus (active: $(xdotool getactivewindow 2>&1))"
    xdotool type --delay 30 "Notiz"
    sleep 0.2
}

# The window's state changes from now on, one line each, as xprop reports them.
SPY=""
spy_on() {
    SPY=$WORK/spy-$SETUP-$1.log
    xprop -spy -id "$W" _NET_WM_STATE >"$SPY" 2>&1 &
    SPY_PID=$!
    E2E_PIDS+=("$SPY_PID")
    wait_until 5 test -s "$SPY" || fail "xprop -spy reports nothing"
}
spy_off() { kill "$SPY_PID" 2>/dev/null; wait "$SPY_PID" 2>/dev/null; }
spied_mark() { grep -q _NET_WM_STATE_DEMANDS_ATTENTION "$SPY"; }
# Once marked, every later state still carries the mark.
mark_kept() {
    awk '/DEMANDS_ATTENTION/ { seen = 1; next } seen && /_NET_WM_STATE/ { lost = 1 } END { exit !(seen && !lost) }' "$SPY"
}

second_start() {
    local code=0 out
    out=$(timeout 60 env "$@" "$QUELVAR" 2>&1) || code=$?
    [ "$code" -eq 0 ] || fail "the second start ($*) ended with $code: $out"
    [ -z "$out" ] || fail "the second start ($*) printed: $out"
}

# A launch as the desktop's launcher announces it, after the user's typing: LAUNCH_ID; the
# launcher notes in $WORK/launch-<setup>-<name>.log when the launch's feedback ends.
announce() {
    LAUNCH_LOG=$WORK/launch-$SETUP-$1.log
    "$DESKTOP" launch quelvar >"$LAUNCH_LOG" 2>"$WORK/launch-$SETUP-$1.err" &
    E2E_PIDS+=($!)
    wait_until 10 test -s "$LAUNCH_LOG" || fail "the launcher stand-in gave no id: $(cat "$WORK/launch-$SETUP-$1.err")"
    LAUNCH_ID=$(head -n1 "$LAUNCH_LOG")
    e2e_log "launch $LAUNCH_ID"
}
# A second start so launched: the id is handed to it as the desktop does (GLib puts it in
# both variables).
launch() {
    announce "$1"
    second_start DESKTOP_STARTUP_ID="$LAUNCH_ID" XDG_ACTIVATION_TOKEN="$LAUNCH_ID"
}
feedback_ended() { grep -qx removed "$LAUNCH_LOG"; }
expect_launched() {
    wait_until 10 is_active "$W" || fail "$1: the window did not come to the front (active: $(xdotool getactivewindow 2>&1), state: $(states))"
    is_normal || fail "$1: the window is $(wm_state)"
    wait_until 10 feedback_ended || fail "$1: the launch's feedback did not end: $(cat "$WORK"/launch-*.err)"
    xprop -id "$W" _NET_STARTUP_ID | grep -qF "\"$LAUNCH_ID\"" ||
        fail "$1: the window does not carry the launch's id: $(xprop -id "$W" _NET_STARTUP_ID)"
    wait_until 5 not_marked || fail "$1: the window is still marked: $(states)"
}
not_marked() { ! marked; }

# The hand-over in every case, on the display in DISPLAY; $1 names the setup.
scenario() {
    SETUP=$1
    e2e_log "$SETUP: the hand-over cases"
    # The first start, launched too: the toolkit ends its launch's feedback.
    announce first
    start_app DESKTOP_STARTUP_ID="$LAUNCH_ID" XDG_ACTIVATION_TOKEN="$LAUNCH_ID"
    W=$(wait_window "$MAIN_TITLE") || exit 1
    wait_until 10 feedback_ended || fail "the first start's launch feedback did not end"

    # The other program, which the user types in.
    OTHER_TITLE="Andere Arbeit"
    "$DESKTOP" typing-window "$OTHER_TITLE" >"$WORK/other-$SETUP.log" 2>&1 &
    E2E_PIDS+=($!)
    O=$(wait_window "$OTHER_TITLE") || exit 1

    # The user has used the window (a key): the toolkit has a time of the user's last use of it.
    xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
    wait_until 5 is_active "$W" || fail "the window did not get the focus at first"
    xdotool key shift
    sleep 0.2

    # --- Without a launch (typed in a terminal): the window stays behind, marked, and the mark
    # stays until the user goes to the window.
    work_elsewhere
    spy_on plain
    second_start
    wait_until 10 spied_mark || fail "a start without a launch: the window was not marked: $(cat "$SPY")"
    sleep 1.5 # a mark taken back again would be in the spy's log by now
    spy_off
    e2e_log "states without a launch: $(tr '\n' ' ' <"$SPY")"
    mark_kept || fail "a start without a launch: the mark was taken back: $(cat "$SPY")"
    is_active "$O" || fail "a start without a launch took the focus from the program the user works in"
    marked || fail "the window is not marked at the end: $(states)"
    shot_x11 behind-marked >/dev/null || exit 1
    # The user goes to the window: it has the focus, and the mark goes.
    xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
    wait_until 5 is_active "$W" || fail "the window did not get the focus from the user"
    wait_until 5 not_marked || fail "the window kept its mark once it had the focus: $(states)"

    # --- From a launcher: the window comes to the front.
    work_elsewhere
    launch shown
    expect_launched "a launch"
    shot_x11 launched >/dev/null || exit 1

    # --- Minimised, from a launcher: restored and in front.
    xdotool windowminimize --sync "$W" 2>/dev/null || xdotool windowminimize "$W"
    wait_until 5 is_iconic || fail "the window did not become minimised ($(wm_state))"
    work_elsewhere
    launch minimised
    expect_launched "a launch of a minimised window"
    shot_x11 restored >/dev/null || exit 1

    # --- Minimised, without a launch: kept out of the way, marked, and the mark stays.
    xdotool windowminimize --sync "$W" 2>/dev/null || xdotool windowminimize "$W"
    wait_until 5 is_iconic || fail "the window did not become minimised ($(wm_state))"
    work_elsewhere
    spy_on minimised
    second_start
    wait_until 10 spied_mark || fail "a minimised window: not marked: $(cat "$SPY")"
    sleep 1.5
    spy_off
    e2e_log "states minimised without a launch: $(tr '\n' ' ' <"$SPY"), $(wm_state)"
    mark_kept || fail "a minimised window: the mark was taken back: $(cat "$SPY")"
    is_active "$O" || fail "a minimised window without a launch took the focus"
    shot_x11 minimised-marked >/dev/null || exit 1

    app_running || fail "the running copy ended"
    e2e_log "$SETUP: passed"
}

# Screenshots where the root window shows the screen (not under XWayland, which has none).
shot_x11() {
    [ "$SETUP" = x11 ] || return 0
    shot "$@"
}

# mutter as the window manager of an X server.
e2e_start_x
DBUS_SESSION_BUS_ADDRESS=$MUTTER_BUS mutter --x11 --replace --sm-disable >"$WORK/mutter-x11.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 30 wm_ready || { sed 's/^/    /' "$WORK/mutter-x11.log" >&2; skip "mutter did not start"; }
e2e_log "mutter runs on $DISPLAY"
scenario x11

# mutter as a Wayland compositor, as GNOME runs it, with the program under XWayland (it
# takes the first free display from :0 on).
MUTTER_RUNTIME=$WORK/mutter-runtime
mkdir -m 700 "$MUTTER_RUNTIME"
env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=$MUTTER_BUS XDG_RUNTIME_DIR="$MUTTER_RUNTIME" \
    mutter --headless --wayland --virtual-monitor 1280x800 --wayland-display quelvar-e2e \
    >"$WORK/mutter-wayland.log" 2>&1 &
E2E_PIDS+=($!)
xwayland_up() {
    local display auth
    display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$WORK/mutter-wayland.log" | head -n1)
    auth=$(compgen -G "$MUTTER_RUNTIME/.mutter-Xwaylandauth.*" | head -n1)
    [ -n "$display" ] && [ -n "$auth" ] && DISPLAY=$display XAUTHORITY=$auth wm_ready &&
        export DISPLAY=$display XAUTHORITY=$auth
}
wait_until 30 xwayland_up || { sed 's/^/    /' "$WORK/mutter-wayland.log" >&2; fail "mutter's XWayland did not start"; }
e2e_log "mutter's XWayland on $DISPLAY"
scenario xwayland
e2e_log "passed"
