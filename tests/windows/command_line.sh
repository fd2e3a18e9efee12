#!/usr/bin/env bash
# The command line under Wine: the program answers on the streams it was started with and
# calls itself by its file's name (also when the user renamed it), and its help points to
# the archive's LIESMICH.txt, not to a manual page Windows does not have.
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
failures=0
run() {
    local program=$1 want_code=$2 want_out=$3 want_err=$4 never=$5
    shift 6
    local out=$WORK/out err=$WORK/err code=0
    (cd "$APPDIR" && timeout 60 wine "$APP_WIN\\$program" "$@") >"$out" 2>"$err" || code=$?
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
        e2e_log "FAIL: $program $*:$problem"
        failures=$((failures + 1))
    else
        e2e_log "ok: $program $* -> $code"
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

[ "$failures" -eq 0 ] || fail "$failures command lines did not answer as expected"
e2e_log "passed"
