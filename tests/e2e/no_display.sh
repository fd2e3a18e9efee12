#!/usr/bin/env bash
# Without any display the program says so plainly and ends, writing nothing.
set -u
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config" \
    timeout 20 "$binary" 2>&1)
code=$?
if [ "$code" -ne 1 ]; then
    echo "FAIL: exit code $code without a display, expected 1"; exit 1
fi
case "$out" in
*"braucht eine grafische Oberfläche"*) ;;
*) echo "FAIL: no clear message without a display: $out"; exit 1 ;;
esac
if [ -n "$(find "$work" -mindepth 1)" ]; then
    echo "FAIL: something was written without a display"; exit 1
fi
echo "passed: $out"
