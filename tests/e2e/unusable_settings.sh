#!/usr/bin/env bash
# A settings path that is no regular file (a FIFO, a link to /dev/zero) never blocks the
# start: one error box, then the window with empty settings; the path is left as it is.
source "$(dirname "$0")/lib.bash"
e2e_start unusable_settings "$@"

# Answers the one error box "Quelvar" with Return.
answer_box() {
    local box
    box=$(wait_window Quelvar) || fail "no error box ($1)"
    shot "$1" >/dev/null || exit 1
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    wait_until 3 is_active "$box" || true
    xdotool key Return
    wait_until 5 window_gone Quelvar || fail "the error box did not close on Return ($1)"
}

xdotool mousemove 0 0
mkdir -p "$(dirname "$HIVE")"
for kind in fifo zero; do
    rm -f "$HIVE"
    if [ $kind = fifo ]; then mkfifo "$HIVE"; else ln -s /dev/zero "$HIVE"; fi
    start_app
    answer_box "$kind"
    W=$(wait_window "$MAIN_TITLE") || fail "no main window after the error box ($kind)"
    [ -z "$(find_window Quelvar)" ] || fail "a second error box ($kind)"
    app_running || fail "the program ended ($kind)"
    if [ $kind = fifo ]; then
        [ -p "$HIVE" ] || fail "the FIFO was replaced"
    else
        [ "$(readlink "$HIVE")" = /dev/zero ] || fail "the link to /dev/zero was replaced"
    fi
    # Closing tries to store the position: the write error, and the program ends.
    xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
    wait_until 3 is_active "$W" || true
    xdotool key alt+F4
    answer_box "$kind-close"
    wait_app_exit 10
    if [ $kind = fifo ]; then
        [ -p "$HIVE" ] || fail "the FIFO was replaced at closing"
    else
        [ "$(readlink "$HIVE")" = /dev/zero ] || fail "the link to /dev/zero was replaced at closing"
    fi
done
e2e_log "passed"
