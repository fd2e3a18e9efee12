#!/usr/bin/env bash
# The learning mode switched on through the menu: the caption changes, the list of
# references comes up, a wrong pick shows "Falsch", and the mode is there again at the
# next start.
source "$(dirname "$0")/lib.bash"
e2e_start learning "$@"

# The list's first reference: the first Matthäus verse by chapter and verse, among the
# table's references and "Matthäus 5, 28", which the list holds too.
first_listed_reference() {
    {
        awk -F'\t' '$2 ~ /^Matthäus / { print $2 }' "$QUELVAR_SOURCE_DIR/calendar/verses.tsv"
        echo 'Matthäus 5, 28'
    } | awk '{ ref = $0; sub(/^Matthäus /, ""); split($0, p, /, /); printf "%d\t%d\t%s\n", p[1], p[2], ref }' |
        sort -t$'\t' -k1,1n -k2,2n | head -n1 | cut -f3
}

xdotool mousemove 0 0
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
client_geometry "$W"
RX=$CX RY=$CY
before=$(shot before) || exit 1

# "Lernmodus an" by its access key.
open_menu "$W" 350 6
menu_keys l
wait_until 5 menu_closed || fail "the menu did not close after choosing Lernmodus an"
W2=$(wait_window "$LEARN_TITLE") || exit 1
[ "$W2" = "$W" ] || fail "the learning mode came with another window ($W2, not $W)"
[ -z "$(find_window "$MAIN_TITLE")" ] || fail "the caption '$MAIN_TITLE' is still on screen"
expect_hive 'Software\Quelvar\Lernmodus' Nr 1

# The drop-down list stands at client 176,96 (169 x 21).
xdotool mousemove 0 0
client_geometry "$W"
on=$(shot on) || exit 1
n=$(pixels_differing "$before" $((RX + 176)) $((RY + 96)) "$on" $((CX + 176)) $((CY + 96)) 169 21) || exit 1
[ "$n" -gt 500 ] || fail "no drop-down list at client 176,96 ($n pixels changed)"
# The result panel is not shown yet.
n=$(pixels_differing "$before" $((RX + 264)) "$RY" "$on" $((CX + 264)) "$CY" 94 17) || exit 1
[ "$n" -eq 0 ] || fail "something stands at the result panel's place before any answer ($n pixels)"

# A wrong pick: the first reference of the list, or the second when the first is right.
today=$(todays_reference) || exit 1
first=$(first_listed_reference)
[ -n "$today" ] && [ -n "$first" ] || fail "cannot read the verse table"
downs=1
[ "$today" = "$first" ] && downs=2
e2e_log "today: $today; first in the list: $first; picking item $downs"
click_at "$W" 260 106 1
wait_until 5 menu_open || fail "the list did not drop down"
sleep 0.3
for ((i = 0; i < downs; i++)); do menu_keys Down; done
menu_keys Return
wait_until 5 menu_closed || fail "the list did not close after the pick"
xdotool mousemove 0 0

falsch_shown() {
    client_geometry "$W"
    LAST=$(shot wrong) || return 1
    local n
    n=$(pixels_differing "$on" $((CX + 264)) "$CY" "$LAST" $((CX + 264)) "$CY" 94 17) || return 1
    [ "$n" -gt 30 ]
}
wait_until 5 falsch_shown || fail "no result panel at client 264,0 after a wrong pick"
# The panel lies at the top right only; the verse beside it is unchanged.
n=$(pixels_differing "$on" $((CX + 15)) $((CY + 16)) "$LAST" $((CX + 15)) $((CY + 16)) 240 70) || exit 1
[ "$n" -eq 0 ] || fail "the verse changed after a wrong pick ($n pixels)"

close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"

# The next start is in the learning mode again.
start_app
W=$(wait_window "$LEARN_TITLE") || exit 1
shot restarted >/dev/null || exit 1
close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
e2e_log "passed"
