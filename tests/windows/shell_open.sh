#!/usr/bin/env bash
# Opening the verse and the web site: the address reaches the browser as the verse table
# holds it (the braces as they are, the ö of Römer one character, nothing percent-encoded),
# and the browser is started shown normally. A stand-in registered as the prefix's browser
# records what the shell hands it.
#   shell_open.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start shell_open "$1"
stand_in=${QUELVAR_STAND_IN:?the stand-in (stand_in.exe) is not given}
cp "$stand_in" "$WINEPREFIX/drive_c/stand_in.exe"
record=$WINEPREFIX/drive_c/browser.txt
wine reg add 'HKCR\http\shell\open\command' /ve /t REG_SZ \
    /d '"C:\stand_in.exe" browser C:\browser.txt "%1"' /f >/dev/null 2>&1 ||
    fail "could not register the stand-in browser"
SW_SHOWNORMAL=1

lines() { if [ -f "$record" ]; then wc -l <"$record"; else echo 0; fi; }
opened() { [ "$(lines)" -ge "$1" ]; }
# The n-th address the browser got, and the show mode it was started with.
address() { sed -n "${1}p" "$record" | cut -f1; }
show_mode() { sed -n "${1}p" "$record" | cut -f2; }
link_pattern='^http://[A-Za-z0-9.:-]+/go\.php\?lang=\{de\}&bible=\{LUT\}&ref=\{[^%{}]+\}$'

wine_app
W=$(wine_window 120) || fail "no window \"$MAIN_TITLE\" within 120 s"

# ---- A click on the verse text opens today's verse (clicked again should the first click
# only make the window active).
sleep 1
for try in 1 2 3; do
    xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
    click_at "$W" 30 20 1
    wait_until 10 opened 1 && break
    e2e_log "no browser after click $try on the verse"
done
opened 1 || { shot lost >/dev/null; fail "no browser started after a click on the verse"; }
first=$(address 1)
[[ $first =~ $link_pattern ]] || fail "the browser got '$first', not a verse link as the table holds it"
[ "$(show_mode 1)" = "$SW_SHOWNORMAL" ] || fail "the browser was started with show mode '$(show_mode 1)'"
e2e_log "verse: $first"

# ---- A verse of Römer, through the learning mode, whose arrow keys draw verses at random
# (and whose date timer does not bring today's back): its link keeps the ö.
wine_menu "$W" Down Down Down Down Return
learning() { [ -n "$(find_window "$LEARN_TITLE")" ]; }
wait_until 20 learning || fail "the learning mode did not come on"
xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
draws=0 roemer=""
while [ -z "$roemer" ] && [ "$draws" -lt 150 ]; do
    before=$(lines)
    xdotool key Right
    draws=$((draws + 1))
    # Return opens the shown verse; asked again should a key go astray.
    for try in 1 2 3; do
        xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
        sleep 0.1
        xdotool key Return
        wait_until 10 opened $((before + 1)) && break
        e2e_log "no browser after draw $draws (try $try)"
    done
    opened $((before + 1)) || { shot lost >/dev/null; fail "no browser started for the verse after $draws draws"; }
    got=$(address "$(lines)")
    [[ $got =~ $link_pattern ]] || fail "the browser got '$got', not a verse link as the table holds it"
    [[ $got == *"ref={Röm"* ]] && roemer=$got
done
[ -n "$roemer" ] || fail "no verse of Römer in $draws draws"
[[ $roemer =~ ref=\{Römer[0-9]+,[0-9]+\}$ ]] || fail "the link of Römer reached the browser as '$roemer'"
e2e_log "Römer after $draws draws: $roemer"

# ---- "Webseite" opens the maker's web site: the host alone.
count=$(lines)
wine_menu "$W" Down Down Down Down Down Down Return
wait_until 30 opened $((count + 1)) || fail "no browser started for \"Webseite\""
site=$(address $((count + 1)))
[[ $site =~ ^http://[A-Za-z0-9.:-]+$ ]] || fail "\"Webseite\" handed the browser '$site'"
[ "$(show_mode $((count + 1)))" = "$SW_SHOWNORMAL" ] ||
    fail "\"Webseite\" started the browser with show mode '$(show_mode $((count + 1)))'"
e2e_log "web site: $site"
e2e_log "passed"
