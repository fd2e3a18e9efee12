#!/usr/bin/env bash
# What a screen reader reads: the program on a session bus of its own with the
# accessibility bus, read through AT-SPI as a screen reader reads it. The window is named
# by its caption and described by the verse and its reference, the verse and the reference
# are readable text, and a new verse is announced. The events checked are those a screen
# reader speaks from: the focus, a changed description of the focused object, a
# notification that appears.
source "$(dirname "$0")/lib.bash"
e2e_start screen_reader "$@"

reader=(/usr/bin/python3 "$QUELVAR_SOURCE_DIR/tests/e2e/screen_reader.py")
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
"${reader[0]}" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

# A session bus of its own; it starts the accessibility bus when it is first asked.
dbus-daemon --session --nofork --nosyslog --print-address=3 3>"$WORK/bus" >"$WORK/dbus.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 10 test -s "$WORK/bus" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus")
export DBUS_SESSION_BUS_ADDRESS
unset NO_AT_BRIDGE

xdotool mousemove 0 0
# As under a desktop with a screen reader running.
start_app QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
W=$(wait_window "$MAIN_TITLE") || exit 1

day=$(date +%-j)
reference=$(awk -F'\t' -v day="$day" '$1 == day { print $2; exit }' "$QUELVAR_SOURCE_DIR/calendar/verses.tsv")
text=$(awk -F'\t' -v day="$day" '$1 == day { print $3; exit }' "$QUELVAR_SOURCE_DIR/calendar/verses.tsv")
[ -n "$text" ] || fail "no verse for day $day in verses.tsv"

read_window() { "${reader[@]}" read "$MAIN_TITLE" >"$WORK/read" 2>"$WORK/read.err"; }
# The verse as the window shows it now (the program may still be starting).
shows_today() { read_window && grep -qxF "label	$text	$text" "$WORK/read"; }
wait_until 20 shows_today || {
    sed 's/^/    /' "$WORK/read" "$WORK/read.err" >&2
    fail "the screen reader does not read today's verse"
}
e2e_log "read: $(tr '\t\n' '|;' <"$WORK/read")"
head -n1 "$WORK/read" | grep -qxF "frame	$MAIN_TITLE	$text $reference" ||
    fail "the window is not named by its caption and described by the verse: $(head -n1 "$WORK/read")"
grep -qxF "label	$reference	$reference" "$WORK/read" || fail "no reference '$reference'"
grep -qxF "image	Hintergrundbild	" "$WORK/read" || fail "the picture is not named"
# Only what is on screen: the hidden icons and the spare backgrounds are not offered.
[ "$(wc -l <"$WORK/read")" -eq 4 ] || fail "the window offers more than its picture, verse and reference"
if grep -qv '	.' "$WORK/read"; then
    fail "a control without a name: $(grep -v '	.' "$WORK/read")"
fi

# With the pointer over the picture the icons come up, named by their hints.
client_geometry "$W"
icons_read() {
    # A free spot of the picture, away from the verse and the icons.
    xdotool mousemove $((CX + 4 + RANDOM % 4)) $((CY + 88))
    read_window && grep -qxF "push button	Vers kopieren	" "$WORK/read" &&
        grep -qxF "push button	Vers in der Bibel aufschlagen	" "$WORK/read" &&
        grep -qxF "push button	Menü	" "$WORK/read"
}
wait_until 10 icons_read || {
    sed 's/^/    /' "$WORK/read" >&2
    fail "the icons are not read as buttons named by their hints"
}

# A new verse is announced: the Right key draws one, and the date timer brings today's
# back within a second. A draw of today's entry itself announces nothing: try again.
xdotool windowactivate "$W" 2>/dev/null || true
wait_until 5 is_active "$W" || fail "the window could not be activated"
heard=""
for _ in 1 2 3; do
    "${reader[@]}" changes 4 xdotool key --window "$W" Right >"$WORK/heard" 2>"$WORK/heard.err" ||
        fail "listening failed: $(cat "$WORK/heard.err")"
    heard=$(grep -vxF "$text" "$WORK/heard" | grep -vxF "$reference" | head -n1)
    [ -n "$heard" ] && break
done
[ -n "$heard" ] || fail "no new verse was announced: $(cat "$WORK/heard" "$WORK/heard.err")"
# grep reads on to the end: with -q it would stop at the match, cut could then die of a
# closed pipe, and under pipefail a verse that is there would count as missing.
cut -f3 "$QUELVAR_SOURCE_DIR/calendar/verses.tsv" | grep -xF -- "$heard" >/dev/null ||
    cut -f2 "$QUELVAR_SOURCE_DIR/calendar/verses.tsv" | grep -xF -- "$heard" >/dev/null ||
    fail "the announced name is no verse nor reference: $heard"
grep -qxF "$text" "$WORK/heard" || fail "today's verse coming back was not announced"
e2e_log "announced: $heard"

# What a screen reader says when a key draws a new verse: the window's new description,
# the verse and its reference, as an announcement (a notification that appears).
is_verse_line() { # "verse reference" as a description: some day's text and reference
    awk -F'\t' -v line="$1" '(line == $3 " " $2) { found = 1 } END { exit !found }' \
        "$QUELVAR_SOURCE_DIR/calendar/verses.tsv"
}
events() { "${reader[@]}" events "$@" >"$WORK/told" 2>"$WORK/told.err" || fail "listening failed: $(cat "$WORK/told.err")"; }
told=""
for _ in 1 2 3; do
    events 4 xdotool key --window "$W" Right
    told=$(awk -F'\t' '$1 == "showing" && $2 == "notification" { print $3 }' "$WORK/told" |
        grep -vxF "$text $reference" | head -n1)
    [ -n "$told" ] && break
done
[ -n "$told" ] || fail "no new verse was told: $(cat "$WORK/told")"
is_verse_line "$told" || fail "the announced verse is no verse with its reference: $told"
grep -qP '^description\tframe\t' "$WORK/told" || fail "the window's description did not change: $(cat "$WORK/told")"
e2e_log "told for a new verse: $told"

# The menu opened with the Menu key tells its first item; L chooses "Lernmodus an".
export -f wait_until menu_open menu_count menu_windows
events 4 bash -c 'xdotool key Menu && wait_until 3 menu_open && sleep 0.3 && xdotool key l'
grep -qP '^focus\t[^\t]*menu[^\t]*\tHintergrundbild' "$WORK/told" ||
    fail "opening the menu told nothing: $(cat "$WORK/told")"
e2e_log "told for the menu: $(grep -P '^focus\t' "$WORK/told" | head -n1 | tr '\t' '|')"
wait_until 10 test -n "$(find_window "$LEARN_TITLE")" || fail "the learning mode did not come on"

# The quiz: Tab reaches the list; Down picks the first reference, which the list tells,
# and a wrong answer is told as a notification each time.
events 3 xdotool key Tab
grep -qP '^focus\tcombo box\t' "$WORK/told" || fail "Tab did not reach the list: $(cat "$WORK/told")"
for _ in 1 2; do
    events 4 xdotool key Down
    picked=$(awk -F'\t' '$1 == "description" && $2 == "combo box" { print $3; exit }' "$WORK/told")
    [ -n "$picked" ] || fail "the list's description is not the item under the cursor: $(cat "$WORK/told")"
    if grep -qxF "showing	notification	$picked: Falsch" "$WORK/told"; then
        e2e_log "told for a wrong answer: $picked: Falsch"
    else
        # The first items may be the right answer: then a new verse is told.
        grep -P '^showing\tnotification\t' "$WORK/told" | grep -qv ': Falsch$' ||
            fail "a pick told neither the item with \"Falsch\" nor a new verse: $(cat "$WORK/told")"
        e2e_log "told for a right answer: $(tr '\t\n' '|;' <"$WORK/told")"
    fi
done

# The about box: its description is all of its text.
xdotool key Menu
wait_until 5 menu_open || fail "the Menu key opened no menu"
sleep 0.3 # the menu takes the keyboard once it is mapped
xdotool key i
read_about() { "${reader[@]}" read "Info..." >"$WORK/about" 2>"$WORK/about.err"; }
wait_until 20 read_about || fail "the about box was not found: $(cat "$WORK/about.err")"
about=$(head -n1 "$WORK/about" | cut -f3)
for part in Quelvar "Version 1.0.3" Webseite: Bibelübersetzung "Wenn nicht anders angegeben" \
    "Luther, revidierter Text von 1984"; do
    [[ $about == *"$part"* ]] || fail "the about box's description lacks '$part': $about"
done
e2e_log "the about box's description: $about"
e2e_log "passed"
