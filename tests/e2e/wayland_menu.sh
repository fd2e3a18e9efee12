#!/usr/bin/env bash
# Native Wayland: the menu icon opens the menu hanging from the icon. A Wayland window does
# not know where it stands, and a popup is placed relative to a point inside its window;
# the place above the window that X11 gives would be pushed onto the window, over the
# verse. On a headless sway, a virtual pointer (tests/e2e/wayland_seat.py) clicks the large
# menu icon; the program's side of the protocol (WAYLAND_DEBUG) shows where the menu's
# popup is anchored, and a screenshot of the output is kept.
source "$(dirname "$0")/lib.bash"
e2e_setup wayland_menu "$@"
command -v sway >/dev/null || skip "sway is not installed"
command -v swaymsg >/dev/null || skip "swaymsg is not installed"
command -v python3 >/dev/null || skip "python3 is not installed"
unset DISPLAY

e2e_start_sway
SOCKET="" IPC=""
sway_up() {
    SOCKET=$(find "$SWAY_DIR" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
    IPC=$(find "$SWAY_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)
    [ -n "$SOCKET" ] && [ -n "$IPC" ]
}
wait_until 20 sway_up || { sed 's/^/    /' "$WORK/sway.log" >&2; skip "sway did not start"; }
e2e_log "sway on $SOCKET"

start_app WAYLAND_DISPLAY="$SOCKET" WAYLAND_DEBUG=client
window_drawn() {
    grep -q -- '-> xdg_toplevel@[0-9]*\.set_title("'"$MAIN_TITLE"'")' "$APP_LOG" &&
        grep -q -- '-> wl_surface@[0-9]*\.attach(wl_buffer@' "$APP_LOG"
}
wait_until 30 window_drawn || { app_running || fail "the program ended"; fail "no drawn window '$MAIN_TITLE' on sway"; }

# Where sway shows the window's content, and the size of its output layout.
read -r CX CY < <(SWAYSOCK=$IPC swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == sys.argv[1] and node.get("pid"):
        print(node["rect"]["x"] + node["window_rect"]["x"], node["rect"]["y"] + node["window_rect"]["y"])
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$MAIN_TITLE")
read -r LAYOUT_W LAYOUT_H < <(SWAYSOCK=$IPC swaymsg -t get_outputs | python3 -c '
import json, sys
outputs = json.load(sys.stdin)
print(max(o["rect"]["x"] + o["rect"]["width"] for o in outputs),
      max(o["rect"]["y"] + o["rect"]["height"] for o in outputs))')
[ -n "${CX:-}" ] && [ -n "${LAYOUT_W:-}" ] || fail "sway tells no place of the window"
e2e_log "window content at $CX,$CY on a layout of ${LAYOUT_W}x$LAYOUT_H"

coproc SEAT { LAYOUT_W=$LAYOUT_W LAYOUT_H=$LAYOUT_H python3 "$(dirname "$0")/wayland_seat.py" "$SOCKET" 2>"$WORK/seat.log"; }
E2E_PIDS+=("$SEAT_PID")
seat() {
    local reply=""
    echo "$*" >&"${SEAT[1]}"
    read -r -t 20 reply <&"${SEAT[0]}"
    [ "$reply" = ok ] || fail "the virtual seat did not do '$*': $(cat "$WORK/seat.log")"
}

# The small menu icon (17 x 17 at 72,100 of the window) grows into the large one (25 x 25
# at 69,97) under the pointer; a click on it opens the menu.
X=$((CX + 80)) Y=$((CY + 108))
seat move "$X" "$Y"
sleep 1
seat click "$X" "$Y"
clicked_line=""
clicked() {
    clicked_line=$(grep -n 'wl_pointer@[0-9]*\.button(.*, 272, 0)' "$APP_LOG" | tail -n1 | cut -d: -f1)
    [ -n "$clicked_line" ]
}
wait_until 10 clicked || fail "the program got no click"
anchor=""
menu_opened() {
    anchor=$(tail -n +"$clicked_line" "$APP_LOG" |
        sed -n 's/.*-> xdg_positioner@[0-9]*\.set_anchor_rect(\([-0-9]*, [-0-9]*\), 1, 1).*/\1/p' | head -n1)
    [ -n "$anchor" ] && tail -n +"$clicked_line" "$APP_LOG" | grep -q -- '-> xdg_surface@[0-9]*\.get_popup('
}
wait_until 10 menu_opened || fail "no menu opened after the click on the menu icon"
sleep 0.5
seat shot "$ARTIFACTS/$TEST_NAME-menu.png"
e2e_log "menu anchored at $anchor of the window"
# The large icon's lower left corner: the menu hangs from the icon, below the verse.
[ "$anchor" = "69, 122" ] || fail "the menu is anchored at $anchor of the window, not at the menu icon (69, 122)"
app_running || fail "the program ended"
e2e_log "passed"
