#!/usr/bin/env bash
# The command line under Wine: the program answers on the streams it was started with and
# calls itself by its file's name (also when the user renamed it), and its help points to
# the archive's LIESMICH.txt, not to a manual page Windows does not have.
# Its console twin Quelvar.com, which the command interpreter prefers for "Quelvar": through
# a pipe, a file and "cmd /c" it writes UTF-8 and ends with the documented exit code; typed
# at the prompt of a console, its answer stands, readable, before the next prompt and sets
# ERRORLEVEL; without options it opens the window and gives the console back at once.
#   command_line.sh <program folder>
source "$(dirname "$0")/lib.bash"
wine_start command_line "$1"

version=$(sed -n 's/^project(Quelvar VERSION \([0-9.]*\).*/\1/p' "$QUELVAR_SOURCE_DIR/CMakeLists.txt")
# The verse line of a date, as the copy icon builds it from the table.
copy_text() {
    awk -F'\t' -v day="$(date -d "$1" +%-j)" '$1 == day { print $3 " (" $2 ")"; exit }' \
        "$QUELVAR_SOURCE_DIR/calendar/verses.tsv"
}
# A renamed copy, with a space and an umlaut in its name.
renamed='Tägliche Losung.exe'
cp "$APPDIR/Quelvar.exe" "$APPDIR/$renamed"

# run <program file> <expected exit> <stdout pattern> <stderr pattern> <pattern that neither
# may hold> -- arguments. Patterns are extended regular expressions; '' is empty output.
# VIA=pipe sends the standard output through a pipe; VIA=cmd has "cmd /c" run the program
# file (a name without extension: as the command interpreter finds it), the arguments given
# as one command line.
failures=0
run() {
    local program=$1 want_code=$2 want_out=$3 want_err=$4 never=$5
    shift 6
    local out=$WORK/out err=$WORK/err code=0
    case ${VIA:-file} in
    file) (cd "$APPDIR" && timeout 60 wine "$APP_WIN\\$program" "$@") >"$out" 2>"$err" || code=$? ;;
    pipe) (cd "$APPDIR" && timeout 60 wine "$APP_WIN\\$program" "$@" | cat >"$out") 2>"$err" ||
        code=$? ;;
    cmd) (cd "$APPDIR" && timeout 60 wine cmd /c "$program $*") >"$out" 2>"$err" || code=$? ;;
    esac
    # The console's line ends are Windows' own.
    sed -i 's/\r$//' "$out" "$err"
    local problem=""
    [ "$code" -eq "$want_code" ] || problem+=" exit $code (expected $want_code);"
    matches "$out" "$want_out" || problem+=" stdout '$(cat "$out")' (expected $want_out);"
    matches "$err" "$want_err" || problem+=" stderr '$(cat "$err")' (expected $want_err);"
    if [ -n "$never" ] && grep -qE -- "$never" "$out" "$err"; then
        problem+=" the output holds '$never';"
    fi
    if [ -n "$problem" ]; then
        e2e_log "FAIL: ${VIA:-file} $program $*:$problem"
        failures=$((failures + 1))
    else
        e2e_log "ok: ${VIA:-file} $program $* -> $code"
    fi
}
matches() {
    if [ -z "$2" ]; then [ ! -s "$1" ]; else grep -qE -- "$2" "$1"; fi
}

no_man='man |quelvar[ :]'
run Quelvar.exe 0 '^Aufruf: Quelvar\.exe \[OPTION\]$' '' "$no_man" -- --help
run Quelvar.exe 0 '^Mehr in »LIESMICH\.txt« im Ordner des Programms\.$' '' "$no_man" -- -h
run "$renamed" 0 "^Aufruf: $renamed \\[OPTION\\]\$" '' "$no_man|Quelvar\\.exe" -- --help
run Quelvar.exe 2 '' '^Quelvar\.exe: unbekannte Option »--hilfe«\.$' "$no_man" -- --hilfe
run Quelvar.exe 2 '' '^Mehr dazu mit »Quelvar\.exe --help«\.$' "$no_man" -- --hilfe
run "$renamed" 2 '' "^$renamed: Die Option »--datum« gilt nur" "$no_man|Quelvar\\.exe" \
    -- --datum 2024-12-24
run "$renamed" 2 '' "^Mehr dazu mit »$renamed --help«\\.\$" "Quelvar\\.exe" -- --datum 2024-12-24
run Quelvar.exe 0 "^Quelvar $version\$" '' '' -- --version
run Quelvar.exe 0 "^$(copy_text 2024-12-24 | sed 's/[][\.*^$()+?{}|]/\\&/g')\$" '' '' \
    -- --vers --datum 2024-12-24

# The console twin, through a pipe and through the command interpreter.
quoted() { sed 's/[][\.*^$()+?{}|]/\\&/g'; }
umlaut_date=2023-09-23 # "unmöglich"
verse=$(copy_text $umlaut_date)
for via in pipe cmd; do
    [ $via = pipe ] && twin=Quelvar.com || twin=Quelvar
    VIA=$via run $twin 0 "^$(quoted <<<"$verse")\$" '' '' -- --vers --datum $umlaut_date
    VIA=$via run $twin 2 '' '^Quelvar\.com: unbekannte Option »--hilfe«\.$' "$no_man" -- --hilfe
    VIA=$via run $twin 0 '^Aufruf: Quelvar\.com \[OPTION\]$' '' "$no_man" -- --help
done

# Typed at the prompt of a console (Wine's, on a terminal): the answer, in the letters it
# has, stands before the next prompt, and ERRORLEVEL holds the exit code.
# Each line is typed once the prompt before it stands, as a user would.
transcript=$WORK/console.txt keys=$WORK/keys
mkfifo "$keys"
(cd "$APPDIR" && exec timeout 120 script -qec 'wine cmd' /dev/null) <"$keys" >"$transcript" 2>&1 &
console=$!
E2E_PIDS+=("$console")
exec 8>"$keys"
prompts_at_least() { [ "$(grep -oF "$APP_WIN>" "$transcript" | wc -l)" -ge "$1" ]; }
typed=0
for line in "Quelvar --vers --datum $umlaut_date" 'echo EL=%ERRORLEVEL%' 'Quelvar --hilfe' \
    'echo EL=%ERRORLEVEL%' exit; do
    typed=$((typed + 1))
    wait_until 60 prompts_at_least $typed || break
    printf '%s\r' "$line" >&8
done
exec 8>&-
wait "$console" || e2e_log "the console ended with $?"
# Without the terminal's control sequences (a cursor step to the right is a blank).
screen=$(sed -e 's/\x1b\[1C/ /g; s/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b\][^\x07]*\x07//g' \
    -e 's/\r//g' "$transcript")
prompt="$APP_WIN>"
for block in "$prompt""Quelvar --vers --datum $umlaut_date
$verse

${prompt}echo EL=%ERRORLEVEL%
EL=0
" "$prompt""Quelvar --hilfe
Quelvar.com: unbekannte Option »--hilfe«.
Mehr dazu mit »Quelvar.com --help«.

${prompt}echo EL=%ERRORLEVEL%
EL=2
"; do
    if [[ "$screen" == *"$block"* ]]; then
        e2e_log "ok: console: ${block%%$'\n'*}"
    else
        e2e_log "FAIL: the console does not show:"
        sed 's/^/    | /' <<<"$block" >&2
        failures=$((failures + 1))
    fi
done
[[ "$screen" == *"$prompt"* ]] || e2e_log "the console showed: $(cat -A "$transcript")"

# Without options: the window opens, and the command interpreter is free at once (the
# console twin does not wait for the window).
(cd "$APPDIR" && timeout 20 wine cmd /c Quelvar) >"$WORK/out" 2>&1 ||
    fail "\"cmd /c Quelvar\" did not come back (exit $?): $(cat "$WORK/out")"
W=$(wine_window 120) || fail "\"Quelvar\" opened no window \"$MAIN_TITLE\" within 120 s"
e2e_log "ok: cmd /c Quelvar -> the window, and the prompt back"
xdotool windowclose "$W" 2>/dev/null || close_by_wm "$W"
gone() { [ -z "$(find_window "$MAIN_TITLE")" ]; }
wait_until 30 gone || fail "the window did not close"

[ "$failures" -eq 0 ] || fail "$failures command lines did not answer as expected"
e2e_log "passed"
