#!/usr/bin/env bash
# --benachrichtigung under Wine: the day's verse shows as a balloon of the program's icon in
# the notification area, the program ends by itself with 0 once the balloon is gone, and
# takes the balloon with it.
#   notification.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start notification "$1"
probe=${QUELVAR_WINDOW_PROBE:?the window probe (window_probe.exe) is not given}

# The text of 24 December 2024 (day 359 of a leap year), as the table holds it.
text=$(awk -F'\t' '$1 == 359 { print $3; exit }' "$QUELVAR_SOURCE_DIR/calendar/verses.tsv")
[ -n "$text" ] || fail "no verse for day 359 in the table"
balloon_shows() { wine "$probe" tooltips | tr -d '\r' | grep -qxF -- "$text"; }

# The balloon shows for ten seconds at most, less than a busy machine may take to start a
# Wine program: a probe that is up before the program starts watches for it.
wine "$probe" watch-tooltips 90 >"$WORK/tips" 2>&1 &
E2E_PIDS+=($!)
seen() { tr -d '\r' <"$WORK/tips" | grep -qxF -- "$1"; }
wait_until 60 seen ready || fail "the probe did not start: $(cat "$WORK/tips")"
wine_app --benachrichtigung --datum 2024-12-24
wait_until 60 seen "$text" || fail "no balloon with the text \"$text\" within 60 s: $(cat "$WORK/tips")"
shot balloon >/dev/null
wait_app_exit 30
[ "$APP_EXIT" -eq 0 ] || fail "the program ended with $APP_EXIT"
! grep -q 'Quelvar\.exe:' "$APP_LOG" || fail "the program reported: $(cat "$APP_LOG")"
! balloon_shows || fail "the balloon stayed after the program ended"
e2e_log "passed"
