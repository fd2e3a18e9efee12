#!/usr/bin/env bash
# The drop shadow: on Windows XP, the one system whose windows have no shadow of their own,
# the main window's class gets CS_DROPSHADOW; on every other system it keeps its class as it
# is. Wine reports the system it is told to for the program (AppDefaults).
#   drop_shadow.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start drop_shadow "$1"
probe=${QUELVAR_WINDOW_PROBE:?the window probe (window_probe.exe) is not given}

CS_DROPSHADOW=0x00020000
app_key='HKCU\Software\Wine\AppDefaults\Quelvar.exe'
# Wine's name of the system, and whether the class has the shadow there: XP (NT 5.1); XP
# x64 (NT 5.2), the one XP a 64-bit program runs on, is not XP 5.1; Windows 7 and 10.
for row in "winxp yes" "winxp64 no" "win7 no" "win10 no"; do
    read -r system shadow <<<"$row"
    wine reg add "$app_key" /v Version /t REG_SZ /d "$system" /f >/dev/null 2>&1 ||
        fail "could not tell Wine to report $system"
    wine_app
    W=$(wine_window 120) || fail "$system: no window \"$MAIN_TITLE\" within 120 s"
    style=$(wine "$probe" class-style "$MAIN_TITLE" | tr -d '\r') ||
        fail "$system: the probe found no window \"$MAIN_TITLE\""
    [ -n "$style" ] || fail "$system: the probe read no class style"
    has=no
    (((style & CS_DROPSHADOW) != 0)) && has=yes
    [ "$has" = "$shadow" ] ||
        fail "$system: class style $style, drop shadow '$has' (expected '$shadow')"
    e2e_log "ok: $system: class style $style"
    [ "$system" = winxp ] && shot xp >/dev/null
    kill "$APP_PID" 2>/dev/null
    wait_app_exit 30
    gone() { [ -z "$(find_window "$MAIN_TITLE")" ]; }
    wait_until 30 gone || fail "$system: the window stayed after the program ended"
done
e2e_log "passed"
