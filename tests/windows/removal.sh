#!/usr/bin/env bash
# "Quelvar deinstallieren" under Wine: the settings key and the Run value go at once; the
# hidden batch file then deletes the program once it has ended, the files its archive put
# beside it (installed-files.txt) and itself, and leaves the user's own file in the folder.
# The same from folders whose paths hold spaces, the batch file's own signs ("&", "%") and
# characters beyond the console's code page, where the file names the folder by its short
# name.
#   removal.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start removal "$1"

user=$(id -un)
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run_there() { reg_has_value "$run_key" Quelvar; }
removed() { [ ! -e "$APPDIR/Quelvar.exe" ] && [ ! -e "$APPDIR/Quelvar.bat" ] && [ ! -e "$APPDIR/Qt6Core.dll" ]; }
asked() { confirm=$(find_window "Bestätigung"); [ -n "$confirm" ]; }

first=yes
for folder in 'C:\Quelvar' \
    "C:\\users\\$user\\Übungen mit Leerzeichen & 100%\\Quelvar" \
    "C:\\users\\$user\\Łódź – Übungen\\Quelvar"; do
    e2e_log "from $folder"
    [ "$first" = yes ] || wine_place_program "$folder"
    first=no
    echo "meine Notizen" >"$APPDIR/Notizen.txt"
    mkdir -p "$APPDIR/platforms"
    echo "auch meins" >"$APPDIR/platforms/eigenes.txt"

    wine_app
    W=$(wine_window 120) || fail "no window \"$MAIN_TITLE\" within 120 s"
    # Something to remove: a design and the autostart.
    wine_menu "$W" Down Right Down Return
    wine_menu "$W" Down Down Return
    wait_until 20 run_there || fail "no Run value after \"Autostart an\""
    wait_until 20 reg_has_key 'HKCU\Software\Quelvar\Design' || fail "no design key"

    wine_menu "$W" Down Down Down Down Down Down Down Down Down Return
    confirm=""
    wait_until 20 asked || fail "no confirmation box"
    shot confirm >/dev/null
    xdotool windowactivate --sync "$confirm" >/dev/null 2>&1 || true
    sleep 0.5
    xdotool key Return
    wait_app_exit 60
    [ "$APP_EXIT" -eq 0 ] || fail "the program ended with $APP_EXIT"

    # The registry holds nothing of the program any more.
    ! reg_has_key 'HKCU\Software\Quelvar' || fail "HKCU\\Software\\Quelvar is still there"
    ! reg_has_value "$run_key" Quelvar || fail "the Run value is still there"

    # The folder: only the user's files stay.
    wait_until 60 removed || fail "left after 60 s: $(cd "$APPDIR" && find . | sort | tr '\n' ' ')"
    left=$(cd "$APPDIR" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
    [ "$left" = "./Notizen.txt ./platforms ./platforms/eigenes.txt " ] ||
        fail "the folder holds '$left', not just the user's files"
    [ "$(cat "$APPDIR/Notizen.txt")" = "meine Notizen" ] || fail "the user's file changed"
done
e2e_log "passed"
