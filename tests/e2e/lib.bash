# Shared helpers of the end-to-end tests; sourced by each tests/e2e/*.sh, not a test itself.
#
# A test calls `e2e_start <name> "$@"` first. That gives it:
#   QUELVAR      the program under test (the script's first argument)
#   WORK         a private temporary folder, removed at the end
#   HOME, XDG_CONFIG_HOME   fresh folders inside WORK
#   HIVE         $XDG_CONFIG_HOME/quelvar/registry.reg
#   ARTIFACTS    the folder for screenshots
#   DISPLAY      its own Xvfb (1280x800) with openbox as window manager
# Every process started through these helpers is ended when the script exits.
# Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb could not be started).

# shellcheck disable=SC2034  # the settings below are read by the scripts that source this
set -uo pipefail

SCREEN_W=1280
SCREEN_H=800
CLIENT_W=358
CLIENT_H=125

QUELVAR_SOURCE_DIR=${QUELVAR_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
# The window titles: APP_TITLE (error boxes), MAIN_TITLE, LEARN_TITLE.
# shellcheck source=../../mainwindow/window_titles.env
source "$QUELVAR_SOURCE_DIR/mainwindow/window_titles.env"
E2E_PIDS=()
APP_PID=""
APP_LOG=""
E2E_APP_COUNT=0

e2e_log() { printf '[%s %s] %s\n' "${TEST_NAME:-e2e}" "$(date +%T.%N | cut -c1-12)" "$*" >&2; }

fail() {
    e2e_log "FAIL: $*"
    if [ -n "${DISPLAY:-}" ] && [ -n "${ARTIFACTS:-}" ]; then
        import -window root "$ARTIFACTS/$TEST_NAME-failure.png" 2>/dev/null || true
    fi
    if [ -n "$APP_LOG" ] && [ -s "$APP_LOG" ]; then
        e2e_log "program output:"
        sed 's/^/    /' "$APP_LOG" >&2
    fi
    exit 1
}

skip() {
    e2e_log "SKIP: $*"
    exit 77
}

e2e_cleanup() {
    local pid
    # The program first, then the window manager, then the X server.
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        kill "$pid" 2>/dev/null || true
    done
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        for _ in $(seq 30); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "${WORK:-}" ] && [ -d "$WORK" ]; then
        chmod -R u+rwX "$WORK" 2>/dev/null || true
        rm -rf "$WORK"
    fi
}

# Runs "$@" every 0.1 s until it succeeds or the seconds in $1 are over.
wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The test's name, the program, the folders and the clean-up; no display.
e2e_setup() {
    TEST_NAME=$1
    QUELVAR=${2:-}
    [ -n "$QUELVAR" ] && [ -x "$QUELVAR" ] || fail "no program given (got '${QUELVAR}')"
    QUELVAR=$(readlink -f "$QUELVAR")
    local build=${QUELVAR_BUILD_DIR:-$(dirname "$QUELVAR")}
    ARTIFACTS=$build/e2e-artifacts
    mkdir -p "$ARTIFACTS"
    rm -f "$ARTIFACTS/$TEST_NAME"-*.png

    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-e2e-$TEST_NAME.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM HUP
    export HOME=$WORK/home
    export XDG_CONFIG_HOME=$WORK/config
    mkdir -p "$HOME" "$XDG_CONFIG_HOME"
    HIVE=$XDG_CONFIG_HOME/quelvar/registry.reg
    # The program chooses its platform itself from DISPLAY; no desktop services are wanted.
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
    export QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1 XDG_RUNTIME_DIR=$WORK/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# e2e_setup, then an X server of its own with a window manager.
e2e_start() {
    e2e_setup "$@"
    for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo import convert compare; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    e2e_start_x
    e2e_start_wm
}

# Xvfb picks a free display number itself and tells it through a file descriptor.
e2e_start_x() {
    local numberFile=$WORK/display
    Xvfb -displayfd 9 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
        9>"$numberFile" >"$WORK/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    local xvfb=$!
    local deadline=$((SECONDS + 15))
    until [ -s "$numberFile" ] && grep -q '^[0-9][0-9]*$' "$numberFile"; do
        if ! kill -0 "$xvfb" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            sed 's/^/    /' "$WORK/xvfb.log" >&2
            skip "Xvfb could not be started"
        fi
        sleep 0.05
    done
    DISPLAY=:$(head -n1 "$numberFile")
    export DISPLAY
    wait_until 10 xdpyinfo_ok || skip "Xvfb on $DISPLAY does not answer"
    e2e_log "X server on $DISPLAY"
}

xdpyinfo_ok() { xdpyinfo >/dev/null 2>&1; }

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

e2e_start_wm() {
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 15 wm_ready || fail "openbox did not start"
}

# Starts a headless sway whose runtime folder is SWAY_DIR ($WORK/sway), its log in
# $WORK/sway.log; the caller waits for its sockets. sway refuses to run as root: then it
# runs as nobody, in a folder of its own that the program reaches by the socket's full path.
e2e_start_sway() {
    SWAY_DIR=$WORK/sway
    mkdir -m 700 "$SWAY_DIR"
    local as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        command -v setpriv >/dev/null || skip "setpriv is not installed"
        chmod 755 "$WORK"
        chown 65534:65534 "$SWAY_DIR"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    env XDG_RUNTIME_DIR="$SWAY_DIR" HOME="$SWAY_DIR" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_user[@]}" sway -c /dev/null \
        >"$WORK/sway.log" 2>&1 &
    E2E_PIDS+=($!)
}

# Starts the program in the background; APP_PID, APP_LOG. Extra arguments: environment
# assignments for the program (VAR=value ...).
start_app() {
    E2E_APP_COUNT=$((E2E_APP_COUNT + 1))
    APP_LOG=$WORK/app-$E2E_APP_COUNT.log
    local program=${APP_BINARY:-$QUELVAR}
    env "$@" "$program" >"$APP_LOG" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
    e2e_log "started $program as $APP_PID"
}

# Waits for the program's process to end and sets APP_EXIT to its exit code. Fails after
# $1 seconds. Not inside $(...): only this shell can collect its child's exit code.
wait_app_exit() {
    local seconds=${1:-10}
    wait_until "$seconds" app_gone || fail "the program did not end within $seconds s"
    APP_EXIT=0
    wait "$APP_PID" || APP_EXIT=$?
}

app_gone() { ! kill -0 "$APP_PID" 2>/dev/null || [ "$(ps -o stat= -p "$APP_PID" 2>/dev/null | cut -c1)" = Z ]; }
app_running() { kill -0 "$APP_PID" 2>/dev/null && ! app_gone; }

# The id of the visible top-level window with exactly this title, if any.
find_window() {
    local title=$1
    xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1
}

# Waits up to $2 seconds (default 15) for a visible window with the title $1; prints its id.
wait_window() {
    local title=$1 seconds=${2:-15} id=""
    local deadline=$((SECONDS + seconds))
    while :; do
        id=$(find_window "$title")
        # Framed and mapped: the window manager has placed it.
        if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            wait_settled "$id"
            echo "$id"
            return 0
        fi
        app_running || fail "the program ended while waiting for the window '$title'"
        [ "$SECONDS" -lt "$deadline" ] || fail "no window '$title' within $seconds s"
        sleep 0.1
    done
}

# Waits (at most 3 s) until the window has stood still for 0.4 s: the program may place
# it once more when the window manager has framed it.
wait_settled() {
    local last="" now same=0 deadline=$((SECONDS + 3))
    while [ "$SECONDS" -lt "$deadline" ]; do
        now=$(xwininfo -id "$1" 2>/dev/null | grep -E 'Absolute|Width|Height' | tr -d ' \n')
        if [ -n "$now" ] && [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 4 ] && return 0
        else
            same=0
        fi
        last=$now
        sleep 0.1
    done
}

window_gone() { [ -z "$(find_window "$1")" ]; }

# Client area of a window: sets CX CY (absolute top-left) CW CH (size).
client_geometry() {
    local info
    info=$(xwininfo -id "$1") || fail "window $1 is gone"
    CX=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    CY=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    CW=$(sed -n 's/^ *Width: *//p' <<<"$info")
    CH=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# The window manager's frame around a client: sets FL FR FT FB (left, right, top, bottom).
frame_extents() {
    local line
    line=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)
    case $line in
    *=*) ;;
    *) fail "window $1 has no _NET_FRAME_EXTENTS ($line)" ;;
    esac
    read -r FL FR FT FB <<<"$(sed 's/.*= *//; s/,/ /g' <<<"$line")"
}

# The outer frame: sets OX OY (top-left) OW OH (size), also CX CY CW CH.
outer_geometry() {
    client_geometry "$1"
    frame_extents "$1"
    OX=$((CX - FL))
    OY=$((CY - FT))
    OW=$((CW + FL + FR))
    OH=$((CH + FT + FB))
}

# Waits until the outer top-left of window $1 is $2,$3 (up to $4 seconds, default 5).
outer_at() { outer_geometry "$1"; [ "$OX" -eq "$2" ] && [ "$OY" -eq "$3" ]; }
wait_outer_at() {
    wait_until "${4:-5}" outer_at "$1" "$2" "$3" ||
        fail "window not at outer $2,$3 but at $OX,$OY (frame $FL,$FR,$FT,$FB)"
}

# Screenshot of the whole screen as $ARTIFACTS/<test>-<state>.png; prints its path.
shot() {
    local file=$ARTIFACTS/$TEST_NAME-$1.png
    import -window root "$file" || fail "screenshot $1 failed"
    echo "$file"
}

# The colour at X,Y of a picture as "R G B" (0..255).
pixel() {
    local value
    value=$(convert "$1" -format '%[pixel:p{'"$2,$3"'}]' info:) || fail "cannot read pixel $2,$3 of $1"
    rgb_of "$value"
}

# Turns ImageMagick's colour text (srgb(1,2,3), rgb(...), a name, #rrggbb) into "R G B".
rgb_of() {
    local value=$1
    case $value in
    \#*)
        printf '%d %d %d\n' "0x${value:1:2}" "0x${value:3:2}" "0x${value:5:2}"
        ;;
    *\(*)
        sed 's/.*(//; s/).*//; s/,/ /g' <<<"$value" | awk '{
            for (i = 1; i <= 3; i++) { v = $i; if (v ~ /%$/) { sub(/%/, "", v); v = v * 2.55 } printf "%d%s", v + 0.5, (i < 3 ? " " : "\n") } }'
        ;;
    *)
        convert xc:"$value" -depth 8 -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info:
        ;;
    esac
}

# Number of pixels that differ between the W x H rectangles at AX,AY of picture A and at
# BX,BY of picture B:  pixels_differing A AX AY B BX BY W H
pixels_differing() {
    local out
    out=$(convert "$1" -crop "$7x$8+$2+$3" +repage \( "$4" -crop "$7x$8+$5+$6" +repage \) \
        -compose Difference -composite -separate -evaluate-sequence max -threshold 0 \
        -format '%[fx:int(mean*w*h+.5)]' info: 2>&1)
    [[ $out =~ ^[0-9]+$ ]] || fail "cannot compare $1 and $4: $out"
    echo "$out"
}

# Moves the pointer to client point X,Y of window W. (Not `mousemove --sync`: it waits for
# a motion, which never comes when the pointer is already there.)
pointer_to() {
    local CX CY CW CH
    client_geometry "$1"
    local x=$((CX + $2)) y=$((CY + $3))
    xdotool mousemove "$x" "$y"
    wait_until 3 pointer_at "$x" "$y" || fail "the pointer did not reach $x,$y"
}
pointer_at() {
    local location
    location=$(xdotool getmouselocation --shell 2>/dev/null)
    grep -qx "X=$1" <<<"$location" && grep -qx "Y=$2" <<<"$location"
}

# Clicks button B at client point X,Y of window W.
click_at() {
    pointer_to "$1" "$2" "$3"
    sleep 0.05
    xdotool click "$4"
}

# A value of the hive as its raw text ("value" for a text), empty when missing.
#   hive_value 'Software\Quelvar\Design' Nr
hive_value() {
    [ -f "$HIVE" ] || return 0
    # Through the environment: awk would take the backslashes of a -v value for escapes.
    HIVE_KEY="[HKEY_CURRENT_USER\\$1]" HIVE_NAME="\"$2\"" awk '
        BEGIN { key = ENVIRON["HIVE_KEY"]; name = ENVIRON["HIVE_NAME"] }
        { sub(/\r$/, "") }
        /^\[/ { inside = (tolower($0) == tolower(key)); next }
        inside && index($0, name "=") == 1 { print substr($0, length(name) + 2); exit }
    ' "$HIVE"
}

# A settings file that holds the window position LEFT TOP (as texts):  write_position 200 150
write_position() {
    mkdir -p "$(dirname "$HIVE")"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Position\\Left]\n"WertLeft"="%s"\n\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Position\\Top]\n"WertTop"="%s"\n' \
        "$1" "$2" >"$HIVE"
}

hive_has_key() {
    [ -f "$HIVE" ] && grep -qiF "[HKEY_CURRENT_USER\\$1]" "$HIVE"
}

# Asserts the hive value $1/$2 is the text $3.
expect_hive() {
    local got
    got=$(hive_value "$1" "$2")
    [ "$got" = "\"$3\"" ] || fail "expected $1\\$2 = \"$3\" in the settings, found '${got}'"
}

# The visible popup menus of the program (override-redirect windows), one id a line.
menu_windows() {
    local id
    for id in $(xdotool search --onlyvisible --class quelvar 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$id"
    done
}
menu_count() { menu_windows | wc -l; }
menu_open() { [ "$(menu_count)" -ge "${1:-1}" ]; }
menu_closed() { [ "$(menu_count)" -eq 0 ]; }

# Right-clicks client point X,Y of window W and waits for the context menu.
open_menu() {
    click_at "$1" "$2" "$3" 3
    wait_until 5 menu_open || fail "the context menu did not open"
    # The menu takes the keyboard once it is mapped.
    sleep 0.3
}

# Keys for the menu, one after another, with a short pause so that Qt sees each.
menu_keys() {
    local key
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.15
    done
}

# Closes the window through the window manager: Alt+F4, which openbox binds to Close, to
# the active window. Asked again while the window stays (a key can reach openbox before
# it has made the window active).
close_by_wm() {
    local attempt
    for attempt in 1 2 3; do
        xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
        wait_until 3 is_active "$1" || e2e_log "window $1 is not active (active: $(xdotool getactivewindow 2>&1))"
        xdotool key alt+F4
        wait_until 3 closed_or_gone "$1" && return 0
        e2e_log "window $1 still open after Alt+F4 (attempt $attempt)"
    done
    fail "the window manager did not close window $1"
}
closed_or_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || app_gone; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Helpers that print a result run in $(...), where a failure ends only that subshell:
# callers write `x=$(helper ...) || exit 1`.

# Today's entry as the program shows it: the reference of the day of the year.
todays_reference() {
    local day
    day=$(date +%-j)
    awk -F'\t' -v day="$day" '$1 == day { print $2; exit }' \
        "$QUELVAR_SOURCE_DIR/calendar/verses.tsv"
}
