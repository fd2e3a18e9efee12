#!/usr/bin/env bash
# Native Wayland hand-over: a second start passes the activation token its launcher gave it
# (XDG_ACTIVATION_TOKEN) to the running copy, which activates its window with that token
# (xdg-activation), on a compositor that offers it (sway, headless). The program's side of
# the protocol is read from its WAYLAND_DEBUG log.
source "$(dirname "$0")/lib.bash"
e2e_setup wayland_activation "$@"
command -v sway >/dev/null || skip "sway is not installed"
unset DISPLAY

e2e_start_sway
SOCKET=""
sway_up() {
    SOCKET=$(find "$SWAY_DIR" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
    [ -n "$SOCKET" ]
}
wait_until 20 sway_up || { sed 's/^/    /' "$WORK/sway.log" >&2; skip "sway did not start"; }
e2e_log "sway on $SOCKET"

start_app WAYLAND_DISPLAY="$SOCKET" WAYLAND_DEBUG=client
# The main window's surface: the toplevel with the main caption, its xdg_surface, and the
# wl_surface that one was made for.
SURFACE=""
window_drawn() {
    local toplevel xdg
    toplevel=$(sed -n 's/.*-> xdg_toplevel@\([0-9]*\)\.set_title("'"$MAIN_TITLE"'").*/\1/p' "$APP_LOG" | head -n1)
    [ -n "$toplevel" ] || return 1
    xdg=$(sed -n 's/.*-> xdg_surface@\([0-9]*\)\.get_toplevel(new id xdg_toplevel@'"$toplevel"').*/\1/p' "$APP_LOG" | head -n1)
    SURFACE=$(sed -n 's/.*get_xdg_surface(new id xdg_surface@'"$xdg"', wl_surface@\([0-9]*\)).*/\1/p' "$APP_LOG" | head -n1)
    [ -n "$SURFACE" ] && grep -q -- '-> wl_surface@'"$SURFACE"'\.attach(wl_buffer@' "$APP_LOG"
}
wait_until 30 window_drawn || { app_running || fail "the program ended"; fail "no drawn window '$MAIN_TITLE' on sway"; }
grep -q 'bind(.*"xdg_activation_v1"' "$APP_LOG" || skip "sway offers no xdg_activation_v1"
e2e_log "window: wl_surface@$SURFACE"

TOKEN=quelvar-e2e-$$-token
code=0
out=$(env WAYLAND_DISPLAY="$SOCKET" XDG_ACTIVATION_TOKEN="$TOKEN" timeout 60 "$QUELVAR" 2>&1) || code=$?
[ "$code" -eq 0 ] || fail "the second start ended with $code, expected 0: $out"
[ -z "$out" ] || fail "the second start printed: $out"
activated() {
    grep -q -- '-> xdg_activation_v1@[0-9]*\.activate("'"$TOKEN"'", wl_surface@'"$SURFACE"')' "$APP_LOG"
}
wait_until 10 activated ||
    fail "the running copy did not activate its window with the token: $(grep -i activation "$APP_LOG" | tail -n5)"
[ "$(grep -c 'set_title("'"$MAIN_TITLE"'")' "$APP_LOG")" -eq 1 ] || fail "the running copy made a second window"
app_running || fail "the running copy ended"
e2e_log "passed"
