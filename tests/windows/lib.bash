# Shared helpers of the Windows end-to-end tests: the cross-built program under Wine in
# Xvfb. Sourced by each tests/windows/*.sh, not a test itself.
#
# A test calls `wine_start <name> <program folder>` first. That gives it:
#   WORK         a private temporary folder, removed at the end
#   WINEPREFIX   a fresh Wine prefix inside WORK (hard-linked from a template that is made
#                once per build folder), with the fonts a Windows has mapped to installed ones
#   APPDIR       the program's folder inside the prefix (C:\Quelvar), a copy of the given one
#                (PROGRAM_FOLDER); wine_place_program puts another copy elsewhere
#   APP_WIN      its Windows path; EXE_WIN the program's
#   ARTIFACTS    the folder for screenshots
#   DISPLAY      its own Xvfb with openbox as window manager
# Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb could not be started).

# shellcheck disable=SC2034  # the settings below are read by the scripts that source this
set -uo pipefail

QUELVAR_SOURCE_DIR=${QUELVAR_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
# The helpers of the Linux tests that only speak X: windows, pointer, screenshots, pixels.
# shellcheck source=../e2e/lib.bash
source "$QUELVAR_SOURCE_DIR/tests/e2e/lib.bash"

# Starts Wine's programs quietly, without offers to install Mono or Gecko.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

# A Wine prefix made once (wineboot takes 10 to 60 s) and copied for each test as hard
# links; Wine replaces its registry files by renaming, so no test changes the template.
wine_template() {
    local template=$1
    (
        flock 9
        if [ ! -f "$template/.ready" ]; then
            rm -rf "$template"
            mkdir -p "$template"
            WINEPREFIX=$template wineboot -i >/dev/null 2>&1 || exit 1
            WINEPREFIX=$template wineserver -w
            # Debian's Wine does not load its own fonts; Windows' interface names are
            # mapped to DejaVu Sans, and Wine's own title-bar symbols come from marlett.
            local name
            for name in "MS Shell Dlg" "MS Shell Dlg 2" "Verdana" "MS Sans Serif" "Tahoma"; do
                WINEPREFIX=$template wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
                    /v "$name" /t REG_SZ /d "DejaVu Sans" /f >/dev/null 2>&1 || exit 1
            done
            cp /usr/share/wine/fonts/marlett.ttf "$template/drive_c/windows/Fonts/"
            WINEPREFIX=$template wineserver -w
            touch "$template/.ready"
        fi
    ) 9>"$template.lock"
}

wine_cleanup() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
    e2e_cleanup
}

wine_start() {
    TEST_NAME=$1
    local folder=$2
    [ -f "$folder/Quelvar.exe" ] || fail "no program folder given (got '$folder')"
    for tool in wine wineboot wineserver Xvfb openbox xdotool xwininfo import convert xclip; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    local build=${QUELVAR_BUILD_DIR:?}
    ARTIFACTS=$build/e2e-artifacts
    mkdir -p "$ARTIFACTS"
    rm -f "$ARTIFACTS/$TEST_NAME"-*.png
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-wine-$TEST_NAME.XXXXXX")
    trap wine_cleanup EXIT
    trap 'exit 1' INT TERM HUP
    export HOME=$WORK/home
    mkdir -p "$HOME"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

    wine_template "$build/wine-template" || fail "no Wine prefix could be made"
    export WINEPREFIX=$WORK/prefix
    cp -al "$build/wine-template" "$WINEPREFIX"
    # The registry files are Wine's to rewrite: copies of their own.
    local reg
    for reg in "$WINEPREFIX"/*.reg; do
        cp --remove-destination "$build/wine-template/$(basename "$reg")" "$reg"
    done
    PROGRAM_FOLDER=$folder
    wine_place_program 'C:\Quelvar'

    e2e_start_x
    e2e_start_wm
}

# Puts a copy of the program's folder at a Windows path on drive C: (made as needed):
# APPDIR, APP_WIN and EXE_WIN then name it.
wine_place_program() {
    APP_WIN=$1
    EXE_WIN="$APP_WIN\\Quelvar.exe"
    local relative=${APP_WIN#C:\\}
    APPDIR=$WINEPREFIX/drive_c/${relative//\\//}
    mkdir -p "$(dirname "$APPDIR")"
    cp -r "$PROGRAM_FOLDER" "$APPDIR"
}

# Starts the program (Windows path) in the background; APP_PID, APP_LOG.
wine_app() {
    E2E_APP_COUNT=$((E2E_APP_COUNT + 1))
    APP_LOG=$WORK/app-$E2E_APP_COUNT.log
    (cd "$APPDIR" && exec wine "$EXE_WIN" "$@") >"$APP_LOG" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
}

# The main window: its X id once it is mapped, within the seconds given.
wine_window() {
    local seconds=${1:-60} id=""
    local deadline=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$deadline" ]; do
        id=$(find_window "$MAIN_TITLE")
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

# A value of the registry as `reg query` prints it: the data of the value, or nothing.
reg_value() {
    local key=$1 name=$2
    wine reg query "$key" /v "$name" 2>/dev/null | tr -d '\r' |
        awk -v name="$name" 'BEGIN { IGNORECASE = 1 } $1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print; found = 1 } END { exit !found }'
}
reg_has_value() { reg_value "$1" "$2" >/dev/null; }
reg_has_key() { wine reg query "$1" >/dev/null 2>&1; }

# Today's line of the verse table as the copy icon puts it: "Text (Reference)".
todays_copy_text() {
    local day
    day=$(date +%-j)
    awk -F'\t' -v day="$day" '$1 == day { print $3 " (" $2 ")"; exit }' \
        "$QUELVAR_SOURCE_DIR/calendar/verses.tsv"
}

client_size_is() { client_geometry "$1"; [ "$CW" -eq "$2" ] && [ "$CH" -eq "$3" ]; }

# Opens the context menu with a right click on the picture and goes through it with keys.
wine_menu() {
    local window=$1
    shift
    click_at "$window" 350 6 3
    wait_until 10 menu_open || fail "the context menu did not open"
    sleep 0.5
    menu_keys "$@"
    wait_until 10 menu_closed || fail "the context menu did not close"
}
