#!/usr/bin/env bash
# A user's way through the program, from the first start of an installed copy to its
# removal: the hover icons come and go, the picture becomes "Paper", the learning mode takes
# a wrong and a right answer, the window is moved and closed and comes back the same way,
# autostart is switched on and off, the about box is opened and closed, and the program
# removes itself, its settings and its autostart entry.
source "$(dirname "$0")/lib.bash"
e2e_start journey "$@"

# The user's installed copy, so that the removal at the end takes this file away.
copy=$WORK/apps/quelvar
mkdir -p "$(dirname "$copy")"
cp "$QUELVAR" "$copy"
export APP_BINARY=$copy
autostart=$XDG_CONFIG_HOME/autostart/Quelvar.desktop

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f\n", b - a }'; }

# The references of the learning mode's list, in its order: every distinct reference of
# the verse table and "Matthäus 5, 28", by the book's place in the New Testament, the
# chapter and the first verse; equal places keep the table's order.
answer_list() {
    local books='Matthäus|Markus|Lukas|Johannes|Apostelgeschichte|Römer|1. Korinther|2. Korinther|Galater|Epheser|Philipper|Kolosser|1. Thessalonicher|2. Thessalonicher|1. Timotheus|2. Timotheus|Titus|Philemon|Hebräer|Jakobus|1. Petrus|2. Petrus|1. Johannes|2. Johannes|3. Johannes|Judas|Offenbarung'
    {
        awk -F'\t' '!/^#/ && NF >= 2 { print $2 }' "$QUELVAR_SOURCE_DIR/calendar/verses.tsv"
        echo 'Matthäus 5, 28'
    } | LC_ALL=C awk -v books="$books" '
        BEGIN { n = split(books, b, "|"); for (i = 1; i <= n; i++) place[b[i]] = i - 1 }
        {
            book = -1; chapter = 0; verse = 0
            if (match($0, / [0-9]+, [0-9]+(-[0-9]+)?$/)) {
                name = substr($0, 1, RSTART - 1)
                split(substr($0, RSTART + 1), p, /, /)
                if (name in place) { book = place[name]; chapter = p[1] + 0; verse = p[2] + 0 }
            }
            printf "%d\t%d\t%d\t%d\t%s\n", book, chapter, verse, NR, $0
        }' | LC_ALL=C sort -t$'\t' -k1,1n -k2,2n -k3,3n -k4,4n | cut -f5 | LC_ALL=C uniq
}

# Sets CHANGED to the number of pixels in client rectangle X,Y,W,H that differ between
# picture $1 (taken with the client at RX,RY) and the present screen (client at CX,CY),
# saved as state $2; the new screenshot is left in $LAST.
changed_since() {
    local reference=$1 state=$2 x=$3 y=$4 w=$5 h=$6
    client_geometry "$W"
    LAST=$(shot "$state") || return 1
    CHANGED=$(pixels_differing "$reference" $((RX + x)) $((RY + y)) "$LAST" $((CX + x)) $((CY + y)) "$w" "$h") || return 1
}
region_differs() { changed_since "$@" && [ "$CHANGED" -gt 20 ]; }
region_same() { changed_since "$@" && [ "$CHANGED" -eq 0 ]; }

# The parchment picture: a light, warm beige where no text stands.
beige() {
    client_geometry "$W"
    LAST=$(shot "$1") || return 1
    local spot x y r g b
    for spot in "5 5" "352 5" "5 118"; do
        read -r x y <<<"$spot"
        read -r r g b <<<"$(pixel "$LAST" $((CX + x)) $((CY + y)))"
        [ "$r" -ge 150 ] && [ "$r" -ge "$g" ] && [ "$g" -gt "$b" ] && [ $((r - b)) -ge 25 ] || return 1
    done
}

# The menu's items by their access keys: the first letter of a word that no item above
# has taken, else its first free letter (Hintergrundbild h, Autostart an a, Autostart aus u, Lernmodus an l, Info... i,
# Quelvar deinstallieren q; in the design submenu Paper p).
menu_item() {
    open_menu "$W" 350 6
    menu_keys "$@"
    wait_until 5 menu_closed || fail "the menu did not close after the keys $*"
    xdotool mousemove 0 0
}

close_and_wait() {
    close_by_wm "$1"
    wait_app_exit 10
    [ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
}

# ---- First run.
xdotool mousemove 0 0
start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
client_geometry "$W"
RX=$CX RY=$CY
first=$(shot first-run) || exit 1
e2e_log "first run: window at client $CX,$CY"

# ---- The hover icons: over the picture (left of the verse) the three small icons come
# up: copy at 19,100, open at 46,100, menu at 72,100 (17 x 17 each).
hoverStart=$(now)
pointer_to "$W" 6 60
wait_until 5 region_differs "$first" icons 19 100 17 17 ||
    fail "no small copy icon at client 19,100 after moving over the picture"
icons=$LAST
for spot in "46 100" "72 100"; do
    read -r x y <<<"$spot"
    n=$(pixels_differing "$first" $((RX + x)) $((RY + y)) "$icons" $((CX + x)) $((CY + y)) 17 17) || exit 1
    [ "$n" -gt 20 ] || fail "no small icon at client $x,$y ($n pixels changed)"
done
e2e_log "small icons shown"

# Resting on the small copy icon: the large one (15,97, 25 x 25) takes its place; the
# other two stay small.
RX=$CX RY=$CY
pointer_to "$W" 27 108
wait_until 5 region_differs "$icons" large-copy-icon 15 97 25 25 ||
    fail "the large copy icon did not replace the small one"
n=$(pixels_differing "$icons" $((RX + 42)) $((RY + 97)) "$LAST" $((CX + 42)) $((CY + 97)) 50 25) || exit 1
[ "$n" -eq 0 ] || fail "the open and menu icons changed when the pointer rested on the copy icon ($n pixels)"
e2e_log "large copy icon shown"

# Off the window, and the icons go again ten seconds after the first move.
xdotool mousemove 0 0
client_geometry "$W"
RX=$CX RY=$CY
icons_gone() { region_same "$first" icons-gone 15 97 76 25; }
wait_until 14 icons_gone || fail "the hover icons are still there $(seconds_since "$hoverStart") s after the first move"
took=$(seconds_since "$hoverStart")
e2e_log "icons gone after $took s"
# Not before the ten seconds (the timer may be up to 5 % early).
awk -v t="$took" 'BEGIN { exit !(t >= 9.0) }' || fail "the hover icons went already after $took s, not after 10 s"

# ---- Design "Paper" from the context menu's submenu "Hintergrundbild".
open_menu "$W" 350 6
menu_keys h
wait_until 5 menu_open 2 || fail "the design submenu did not open"
shot menu >/dev/null || exit 1
menu_keys p
wait_until 5 menu_closed || fail "the menu did not close after choosing Paper"
xdotool mousemove 0 0
wait_until 5 beige paper || fail "no parchment picture after choosing Paper"
expect_hive 'Software\Quelvar\Design' Nr 2
e2e_log "Paper shown"

# ---- Learning mode on.
menu_item l
W2=$(wait_window "$LEARN_TITLE") || exit 1
[ "$W2" = "$W" ] || fail "the learning mode came with another window ($W2, not $W)"
expect_hive 'Software\Quelvar\Lernmodus' Nr 1
client_geometry "$W"
RX=$CX RY=$CY
learning=$(shot learning) || exit 1
n=$(pixels_differing "$first" $((RX + 176)) $((RY + 96)) "$learning" $((CX + 176)) $((CY + 96)) 169 21) || exit 1
[ "$n" -gt 500 ] || fail "no drop-down list at client 176,96 ($n pixels changed)"

# Today's reference and its item in the list (item 0 is the prompt).
today=$(todays_reference) || exit 1
[ -n "$today" ] || fail "no reference for day $(date +%-j) in the verse table"
list=$(answer_list)
count=$(wc -l <<<"$list")
right=$(grep -nxF -- "$today" <<<"$list" | head -n1 | cut -d: -f1)
[ -n "$right" ] || fail "'$today' is not in the list of answers"
wrong=1
[ "$right" -eq 1 ] && wrong=2
e2e_log "today: $today, item $right of $count; wrong pick: item $wrong ($(sed -n "${wrong}p" <<<"$list"))"

# Drops the list down and moves from its current item $1 to item $2 by keys, then picks.
pick_item() {
    local from=$1 to=$2 key steps
    click_at "$W" 260 106 1
    wait_until 5 menu_open || fail "the list did not drop down"
    sleep 0.3
    # The shorter way: from the current item, or up from the last one.
    if [ "$to" -ge "$from" ]; then key=Down steps=$((to - from)); else key=Up steps=$((from - to)); fi
    if [ $((count - to + 1)) -lt "$steps" ]; then
        menu_keys End
        key=Up steps=$((count - to))
    fi
    if [ "$steps" -gt 0 ]; then
        # shellcheck disable=SC2046
        xdotool key --delay 15 $(yes "$key" | head -n "$steps")
        sleep 0.2
    fi
    menu_keys Return
    wait_until 5 menu_closed || fail "the list did not close after the pick"
    xdotool mousemove 0 0
}

# A wrong answer: "Falsch" in the result panel at the top right (264,0, 97 x 17); the
# verse stays.
pick_item 0 "$wrong"
wait_until 5 region_differs "$learning" wrong 264 0 94 15 || fail "no result panel at client 264,0 after a wrong pick"
wrongShot=$LAST
# The panel holds dark text on a light ground.
dark=$(convert "$wrongShot" -crop "90x15+$((CX + 266))+$((CY + 1))" +repage -colorspace Gray \
    -threshold 40% -negate -format '%[fx:int(mean*w*h+.5)]' info:) || fail "cannot read the panel"
[ "$dark" -gt 15 ] || fail "no text in the result panel ($dark dark pixels)"
n=$(pixels_differing "$learning" $((RX + 15)) $((RY + 16)) "$wrongShot" $((CX + 15)) $((CY + 16)) 240 70) || exit 1
[ "$n" -eq 0 ] || fail "the verse changed after a wrong pick ($n pixels)"
e2e_log "wrong answer: result panel shown"

# The right answer: the panel goes, the list is back at its prompt and another verse is
# drawn at random.
pick_item "$wrong" "$right"
answered() {
    region_same "$learning" right 264 0 94 15 && region_same "$learning" right 176 96 169 21
}
wait_until 5 answered || fail "after the right answer the result panel is still shown or the list is not back at its prompt"
n=$(pixels_differing "$learning" $((RX + 15)) $((RY + 16)) "$LAST" $((CX + 15)) $((CY + 16)) 328 70) || exit 1
if [ "$n" -gt 0 ]; then
    e2e_log "right answer: another verse is shown"
else
    e2e_log "right answer: the random pick chose today's verse again"
fi

# ---- Moved and closed by the window manager; the place is stored.
# xdotool asks for the client's place; the window manager may take it for the frame's.
xdotool windowmove "$W" 120 90
placed() { outer_geometry "$W"; [ "$CX,$CY" = 120,90 ] || [ "$OX,$OY" = 120,90 ]; }
wait_until 5 placed || fail "the window did not move to 120,90 (outer $OX,$OY, client $CX,$CY)"
wait_settled "$W"
sleep 0.3 # let the program see the move
outer_geometry "$W"
leftX=$OX leftY=$OY
e2e_log "moved to outer $leftX,$leftY"
close_and_wait "$W"
expect_hive 'Software\Quelvar\Position\Left' WertLeft "$leftX"
expect_hive 'Software\Quelvar\Position\Top' WertTop "$leftY"

# ---- The next start: Paper, the learning mode and the place where it was closed.
start_app
W=$(wait_window "$LEARN_TITLE") || exit 1
wait_outer_at "$W" "$leftX" "$leftY"
wait_until 5 beige restarted || fail "the next start does not show the parchment picture"
e2e_log "restarted as left"

# ---- Autostart on: an entry that starts the copy; off: the entry is gone.
menu_item a
wait_until 5 test -f "$autostart" || fail "no autostart entry $autostart after Autostart an"
exec=$(sed -n 's/^Exec=//p' "$autostart")
[ "$exec" = "\"$copy\"" ] || [ "$exec" = "$copy" ] || fail "the autostart entry starts '$exec', not the copy $copy"
menu_item u
wait_until 5 test ! -e "$autostart" || fail "the autostart entry is still there after Autostart aus"
e2e_log "autostart switched on and off"

# ---- The about box: centred on the screen, closed by a click on its banner.
menu_item i
A=$(wait_window 'Info...') || exit 1
centred() {
    outer_geometry "$A"
    local x=$(((SCREEN_W - OW) / 2)) y=$(((SCREEN_H - OH) / 2))
    [ $((OX - x)) -ge -1 ] && [ $((OX - x)) -le 1 ] && [ $((OY - y)) -ge -1 ] && [ $((OY - y)) -le 1 ]
}
wait_until 5 centred || fail "the about box (outer ${OW}x${OH}) is at $OX,$OY, not centred"
shot about >/dev/null || exit 1
click_at "$A" 200 20 1
wait_until 5 window_gone 'Info...' || fail "the about box stayed after a click on its banner"
xdotool mousemove 0 0
app_running || fail "the program ended with the about box"
e2e_log "about box shown and closed"

# ---- Removal, with autostart on again so that there is an entry to take away.
menu_item a
wait_until 5 test -f "$autostart" || fail "no autostart entry after Autostart an"
menu_item q
box=$(wait_window 'Bestätigung') || exit 1
xdotool windowactivate --sync "$box" 2>/dev/null || true
wait_until 3 is_active "$box" || true
shot question >/dev/null || exit 1
xdotool key Return
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after the removal, expected 0"

removed() { [ ! -e "$copy" ] && [ ! -e "$copy.sh" ]; }
wait_until 10 removed || fail "left after 10 s: $(ls -A "$(dirname "$copy")" | tr '\n' ' ')"
[ -z "$(ls -A "$(dirname "$copy")")" ] || fail "left beside the copy: $(ls -A "$(dirname "$copy")" | tr '\n' ' ')"
if [ -e "$HIVE" ]; then
    ! grep -qi 'Software\\Quelvar' "$HIVE" || fail "settings of Quelvar are left: $(cat "$HIVE")"
fi
others=$(find "$(dirname "$HIVE")" -mindepth 1 ! -path "$HIVE" 2>/dev/null)
[ -z "$others" ] || fail "left in the settings folder: $others"
[ ! -e "$autostart" ] || fail "the autostart entry is left: $autostart"
e2e_log "passed"
