#!/usr/bin/env bash
# Native Wayland: with WAYLAND_DISPLAY and no DISPLAY the program runs on the compositor
# (weston, headless) itself; the compositor places the window, and closing it stores no
# position, since a native Wayland window can't know its place; the compositor is told
# that the window has one size. Where no platform can start, the program says so in German
# and ends with exit code 1.
source "$(dirname "$0")/lib.bash"
e2e_setup wayland "$@"
command -v weston >/dev/null || skip "weston is not installed"
command -v python3 >/dev/null || skip "python3 is not installed"
unset DISPLAY

STORED='REGEDIT4

[HKEY_CURRENT_USER\Software\Quelvar\Position\Left]
"WertLeft"="200"

[HKEY_CURRENT_USER\Software\Quelvar\Position\Top]
"WertTop"="150"
'
mkdir -p "$(dirname "$HIVE")"
printf '%s' "$STORED" >"$HIVE"

# --- No usable platform: a Wayland display whose compositor has gone (its socket is left
# behind), and a platform that does not exist. Each gets the German message and exit code
# 1, never the toolkit's abort.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$XDG_RUNTIME_DIR/stale-0"
expect_no_platform() {
    local out code
    out=$(env "$@" timeout 20 "$QUELVAR" 2>&1)
    code=$?
    e2e_log "$* -> exit $code: $out"
    [ "$code" -eq 1 ] || fail "exit code $code with $*, expected 1: $out"
    grep -q '^Quelvar kann keine grafische Oberfläche öffnen: ' <<<"$out" ||
        fail "no German message with $*: $out"
    grep -qi 'qt.qpa\|could not\|abort' <<<"$out" && fail "the toolkit's own message with $*: $out"
    return 0
}
expect_no_platform WAYLAND_DISPLAY=stale-0
expect_no_platform WAYLAND_DISPLAY=stale-0 QT_QPA_PLATFORM=wayland
expect_no_platform WAYLAND_DISPLAY=stale-0 QT_QPA_PLATFORM=nosuchplatform
cmp -s "$HIVE" <(printf '%s' "$STORED") || fail "the settings changed without a platform"

# --- A headless weston.
weston --backend=headless-backend.so --socket=weston-0 --idle-time=0 --no-config \
    >"$WORK/weston.log" 2>&1 &
E2E_PIDS+=($!)
weston_up() { [ -S "$XDG_RUNTIME_DIR/weston-0" ]; }
wait_until 20 weston_up || { sed 's/^/    /' "$WORK/weston.log" >&2; skip "weston did not start"; }
e2e_log "weston on $XDG_RUNTIME_DIR/weston-0"

# The program reaches weston through a pass-through that can send it the compositor's
# close event, as a close button would. WAYLAND_DEBUG=client logs the program's side of
# the protocol, where its window is found.
TRIGGER=$WORK/close-toplevel
python3 "$(dirname "$0")/wayland_close.py" "$XDG_RUNTIME_DIR/quelvar-0" \
    "$XDG_RUNTIME_DIR/weston-0" "$TRIGGER" 2>"$WORK/proxy.log" &
E2E_PIDS+=($!)
proxy_up() { [ -S "$XDG_RUNTIME_DIR/quelvar-0" ]; }
wait_until 10 proxy_up || fail "the pass-through did not start"

start_app WAYLAND_DISPLAY=quelvar-0 WAYLAND_DEBUG=client
# The toplevel with the main caption, configured by the compositor and drawn.
TOPLEVEL=""
window_drawn() {
    TOPLEVEL=$(sed -n 's/.*-> xdg_toplevel@\([0-9]*\)\.set_title("'"$MAIN_TITLE"'").*/\1/p' "$APP_LOG" | head -n1)
    [ -n "$TOPLEVEL" ] || return 1
    sed -n '/xdg_toplevel@'"$TOPLEVEL"'\.set_title/,$p' "$APP_LOG" >"$WORK/after-title"
    grep -q "xdg_toplevel@$TOPLEVEL\.configure(" "$WORK/after-title" &&
        grep -q -- '-> xdg_surface@[0-9]*\.ack_configure(' "$WORK/after-title" &&
        grep -q -- '-> wl_surface@[0-9]*\.attach(wl_buffer@' "$WORK/after-title"
}
wait_until 30 window_drawn || { app_running || fail "the program ended"; fail "no drawn window '$MAIN_TITLE' on weston"; }
e2e_log "window: xdg_toplevel@$TOPLEVEL, configured by weston and drawn"
# Native: no X connection was made, nothing but Wayland.
grep -q 'xcb\|XWayland' "$APP_LOG" && fail "the program went through X: $(grep -m3 'xcb\|XWayland' "$APP_LOG")"
# One size: the compositor is told the same smallest and largest size, and the program never
# asks to be maximised or shown full screen. (Qt's own title bar on weston still draws a
# maximise button; the window undoes what it asks for.)
last_size() { sed -n 's/.*-> xdg_toplevel@'"$TOPLEVEL"'\.set_'"$1"'_size(\([0-9]*, [0-9]*\)).*/\1/p' "$APP_LOG" | tail -n1; }
min_size=$(last_size min) max_size=$(last_size max)
e2e_log "sizes told: smallest $min_size, largest $max_size"
[ -n "$min_size" ] && [ "$min_size" = "$max_size" ] ||
    fail "the compositor was not told one size: smallest '$min_size', largest '$max_size'"
[ "$min_size" != "0, 0" ] || fail "the compositor was told no size"
grep -q -- "-> xdg_toplevel@$TOPLEVEL\.set_\(maximized\|fullscreen\)" "$APP_LOG" &&
    fail "the program asked to be maximised or shown full screen"

echo "$TOPLEVEL" >"$TRIGGER"
wait_app_exit 20
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
grep -q "xdg_toplevel@$TOPLEVEL\.close()" "$APP_LOG" || fail "the program ended but got no close"
# Nothing false was written: the stored position stays as it was.
cmp -s "$HIVE" <(printf '%s' "$STORED") || fail "closing changed the settings: $(cat "$HIVE")"
e2e_log "passed"
