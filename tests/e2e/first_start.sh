#!/usr/bin/env bash
# First start with nothing stored: the window is centred, shows the blue picture with
# white text, writes nothing while it runs, and stores its position when it is closed.
source "$(dirname "$0")/lib.bash"
e2e_start first_start "$@"

xdotool mousemove 0 0
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1

client_geometry "$W"
[ "$CW" -eq "$CLIENT_W" ] && [ "$CH" -eq "$CLIENT_H" ] ||
    fail "client size ${CW}x${CH}, expected ${CLIENT_W}x${CLIENT_H}"

# Centred on the screen by its outer frame; the program may correct the place once the
# frame is known, so give it a moment.
centred() {
    outer_geometry "$W"
    local x=$(((SCREEN_W - OW) / 2)) y=$(((SCREEN_H - OH) / 2))
    [ $((OX - x)) -ge -1 ] && [ $((OX - x)) -le 1 ] && [ $((OY - y)) -ge -1 ] && [ $((OY - y)) -le 1 ]
}
wait_until 5 centred ||
    fail "outer frame ${OW}x${OH} at $OX,$OY, expected $(((SCREEN_W - OW) / 2)),$(((SCREEN_H - OH) / 2)) (±1)"
e2e_log "outer frame ${OW}x${OH} at $OX,$OY, client at $CX,$CY"

# The picture: blue in the corners where no text stands, white type in the verse.
shot=$(shot shown) || exit 1
for spot in "5 5" "352 5" "5 118" "352 118"; do
    read -r x y <<<"$spot"
    read -r r g b <<<"$(pixel "$shot" $((CX + x)) $((CY + y)))"
    [ "$b" -gt $((r + 40)) ] && [ "$b" -ge "$g" ] ||
        fail "background at client $x,$y is $r,$g,$b, not blue"
done
# Near-white pixels (every channel above 230) in the verse's area.
white=$(convert "$shot" -crop "328x70+$((CX + 15))+$((CY + 16))" +repage -separate \
    -evaluate-sequence min -threshold 90% -format '%[fx:int(mean*w*h+.5)]' info:) ||
    fail "cannot count the white pixels"
[ "$white" -gt 300 ] || fail "only $white white pixels in the verse's area"

# Nothing is written before the window is closed.
written=$(find "$XDG_CONFIG_HOME" -mindepth 1)
[ -z "$written" ] || fail "the first run wrote before it was closed: $written"

outer_geometry "$W"
closedAt="$OX $OY"
close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"

[ -f "$HIVE" ] || fail "no settings file $HIVE after closing"
read -r x y <<<"$closedAt"
expect_hive 'Software\Quelvar\Position\Left' WertLeft "$x"
expect_hive 'Software\Quelvar\Position\Top' WertTop "$y"
e2e_log "passed"
