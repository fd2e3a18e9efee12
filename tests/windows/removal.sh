#!/usr/bin/env bash
# "Quelvar deinstallieren" under Wine: the settings key and the Run value go at once; the
# hidden batch file then deletes the program once it has ended, the files its archive put
# beside it (installed-files.txt) and itself, and leaves the user's own file in the folder.
# The same from folders whose paths hold spaces, the batch file's own signs ("&", "%"), a
# variable of the command interpreter ("%OS%") and characters beyond the console's code
# page, where the file names the folder by its short name.
# From the first folder the console twin is still showing a notification when the program
# has ended: the batch file waits for it too before it takes the libraries.
# Then what would keep a removal from finishing (a read-only program, a path longer than
# the command interpreter takes, a list over 1 MiB or with a line that is no UTF-8, a
# listed file behind a link): each ends in an error box before anything is deleted, and
# the program goes on; nothing outside its folder is ever touched.
#   removal.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start removal "$1"

user=$(id -un)
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run_there() { reg_has_value "$run_key" Quelvar; }
removed() { [ ! -e "$APPDIR/Quelvar.exe" ] && [ ! -e "$APPDIR/Quelvar.bat" ] && [ ! -e "$APPDIR/Qt6Core.dll" ]; }
asked() { confirm=$(find_window "Bestätigung"); [ -n "$confirm" ]; }

# Chooses "Quelvar deinstallieren" and answers Yes.
confirm_removal() {
    wine_menu "$1" Down Down Down Down Down Down Down Down Down Return
    confirm=""
    wait_until 20 asked || fail "no confirmation box"
    shot confirm >/dev/null
    xdotool windowactivate --sync "$confirm" >/dev/null 2>&1 || true
    sleep 0.5
    xdotool key Return
}

first=yes
for folder in 'C:\Quelvar' \
    "C:\\users\\$user\\Übungen mit Leerzeichen & 100%\\Quelvar" \
    'C:\%OS%\Quelvar' \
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

    twin_pid=""
    if [ "$folder" = 'C:\Quelvar' ]; then
        # About 10 s with its balloon, holding Quelvar.com and the libraries open.
        (cd "$APPDIR" && exec wine "$APP_WIN\\Quelvar.com" --benachrichtigung) \
            >"$WORK/twin.log" 2>&1 &
        twin_pid=$!
        E2E_PIDS+=("$twin_pid")
        # Its balloon takes the focus; the menu is opened once it shows.
        balloon() { wine "$QUELVAR_WINDOW_PROBE" tooltips | grep -q .; }
        wait_until 30 balloon || fail "the console twin showed no balloon: $(cat "$WORK/twin.log")"
        xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
        sleep 0.5
    fi
    confirm_removal "$W"
    wait_app_exit 60
    [ "$APP_EXIT" -eq 0 ] || fail "the program ended with $APP_EXIT"
    if [ -n "$twin_pid" ]; then
        kill -0 "$twin_pid" 2>/dev/null ||
            fail "the console twin ended before the program: $(cat "$WORK/twin.log")"
        e2e_log "the program ended while the console twin still runs"
    fi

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

# ---- What would keep the removal from finishing: an error box, and nothing changed.
outside=$WINEPREFIX/drive_c/elsewhere
mkdir -p "$outside"
echo "nicht von Quelvar" >"$outside/secret.txt"
long=C:\\$(printf 'x%.0s' {1..130})\\$(printf 'y%.0s' {1..130})\\Quelvar
prepare_read_only() { chmod a-w "$APPDIR/Quelvar.exe"; }
prepare_long_path() { :; }
prepare_large_list() { head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' a >"$APPDIR/installed-files.txt"; }
prepare_not_utf8() { printf 'Qt6Core.dll\r\nQt6\xc4x.dll\r\n' >"$APPDIR/installed-files.txt"; }
prepare_link() {
    ln -s ../elsewhere "$APPDIR/docs"
    printf 'docs\\secret.txt\r\n' >>"$APPDIR/installed-files.txt"
}
for case in "read_only C:\\Quelvar-ro" "long_path $long" "large_list C:\\Quelvar-list" \
    "not_utf8 C:\\Quelvar-utf8" "link C:\\Quelvar-link"; do
    name=${case%% *}
    e2e_log "refused: $name"
    wine_place_program "${case#* }"
    "prepare_$name"
    before=$(cd "$APPDIR" && find . | LC_ALL=C sort | md5sum)
    wine_app
    W=$(wine_window 120) || fail "$name: no window \"$MAIN_TITLE\" within 120 s"
    wine_menu "$W" Down Down Return
    wait_until 20 run_there || fail "$name: no Run value after \"Autostart an\""
    confirm_removal "$W"
    box=""
    error_box() { box=$(find_window "$APP_TITLE"); [ -n "$box" ]; }
    wait_until 20 error_box || fail "$name: no error box"
    shot "refused-$name" >/dev/null
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    sleep 0.5
    xdotool key Return
    gone_box() { [ -z "$(find_window "$APP_TITLE")" ]; }
    wait_until 20 gone_box || fail "$name: the error box stays"
    app_running || fail "$name: the program ended"
    run_there || fail "$name: the Run value went"
    [ ! -e "$APPDIR/Quelvar.bat" ] || fail "$name: a batch file was written"
    [ "$(cd "$APPDIR" && find . | LC_ALL=C sort | md5sum)" = "$before" ] ||
        fail "$name: the folder changed"
    [ "$(cat "$outside/secret.txt")" = "nicht von Quelvar" ] || fail "$name: a file outside went"
    close_by_wm "$W"
    wait_app_exit 30
    wine reg delete "$run_key" /v Quelvar /f >/dev/null 2>&1
done
e2e_log "passed"
