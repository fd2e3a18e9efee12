#!/usr/bin/env bash
# The programs Quelvar starts get the desktop's environment, not Quelvar's: what Quelvar
# changed for itself (the platform it chose, the session manager it keeps out of) comes
# back as the desktop gave it, and the launch's identifiers (the session's autostart id,
# the startup id, the activation token) are used once and not passed on. A browser
# stand-in (xdg-open) notes the environment it was started with.
source "$(dirname "$0")/lib.bash"
e2e_start started_environment "$@"

mkdir -p "$WORK/bin"
printf '#!/bin/sh\nenv >"%s/browser-$$.env"\n' "$WORK" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
browser_started() { compgen -G "$WORK/browser-*.env" >/dev/null; }

SESSION="local/quelvar-e2e:@/tmp/.ICE-unix/4242,unix/quelvar-e2e:/tmp/.ICE-unix/4242"
# One row a variable: its name, what the desktop gives Quelvar, what the browser is to get
# ("-" for not set).
CASES=(
    "QT_QPA_PLATFORM        -                       -"
    "SESSION_MANAGER        $SESSION                $SESSION"
    "DESKTOP_AUTOSTART_ID   10e2e-autostart-4242    -"
    "DESKTOP_STARTUP_ID     e2e-launch-1_TIME4242   -"
    "XDG_ACTIVATION_TOKEN   e2e-activation-4242     -"
    "QUELVAR_E2E_OTHER      unchanged               unchanged"
)
# The same with a list of platforms, of which Quelvar takes the one that starts (xcb).
CASES_LIST=("QT_QPA_PLATFORM        wayland;xcb             wayland;xcb")

# Starts Quelvar with the rows' given values, clicks the verse and compares what the
# browser got.
check() {
    local what=$1 row name given expected got
    shift
    local assignments=(PATH="$WORK/bin:$PATH")
    local unset=()
    for row in "$@"; do
        read -r name given expected <<<"$row"
        if [ "$given" = - ]; then unset+=(-u "$name"); else assignments+=("$name=$given"); fi
    done
    rm -f "$WORK"/browser-*.env
    E2E_APP_COUNT=$((E2E_APP_COUNT + 1))
    APP_LOG=$WORK/app-$E2E_APP_COUNT.log
    env "${unset[@]}" "${assignments[@]}" "$QUELVAR" >"$APP_LOG" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
    local w
    w=$(wait_window "$MAIN_TITLE") || exit 1
    pointer_to "$w" 60 20
    xdotool click 1
    wait_until 10 browser_started || fail "$what: a click on the verse started no browser"
    local env_file
    env_file=$(compgen -G "$WORK/browser-*.env" | head -n1)
    local wrong=()
    for row in "$@"; do
        read -r name given expected <<<"$row"
        got=$(grep -m1 "^$name=" "$env_file" | cut -d= -f2-)
        grep -q "^$name=" "$env_file" || got=-
        e2e_log "$what: $name given '$given', the browser got '$got'"
        [ "$got" = "$expected" ] || wrong+=("$name='$got' (expected '$expected')")
    done
    ((${#wrong[@]} == 0)) || fail "$what: the browser got ${wrong[*]}"
    close_by_wm "$w"
    wait_app_exit 10
}

check "a start from the desktop" "${CASES[@]}"
check "a list of platforms" "${CASES_LIST[@]}"
e2e_log "passed"
