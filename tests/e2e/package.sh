#!/usr/bin/env bash
# The Debian package, made by scripts/package in its own build folder (inside the test's
# build folder, so that a second run builds only what changed): lintian, with its
# informational and pedantic tags, finds no error, no hardening gap and no reading of
# dpkg's database in it (the rest is logged); it depends on what the program runs at run
# time, each package once, and not on one toolkit version (qt6-base-abi, which only the
# toolkit's private interface asks for), and recommends the Wayland plugin; it holds the program in /usr/bin, the desktop
# entry naming /usr/bin/quelvar, icons, metadata, manual page and copyright file but no
# list of installed files; the program unpacked from it starts with its window, and its
# "Quelvar deinstallieren" says at once that the package manager removes it.
source "$(dirname "$0")/lib.bash"
e2e_setup package "$@"
build=${QUELVAR_BUILD_DIR:?QUELVAR_BUILD_DIR is not set}
for tool in cpack dpkg-deb lintian dpkg-buildflags; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

"$QUELVAR_SOURCE_DIR/scripts/package" "$build/package" >"$WORK/package.log" 2>&1 ||
    fail "scripts/package failed: $(tail -n 40 "$WORK/package.log")"
debs=("$build"/package/quelvar_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single quelvar_*.deb: $(ls "$build/package")"
deb=${debs[0]}
version=$(sed -n 's/^project(Quelvar VERSION \([0-9.]*\).*/\1/p' "$QUELVAR_SOURCE_DIR/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quelvar_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libjpeg62-turbo libpng16-16 libc6 qt6-qpa-plugins xdg-utils; do
    grep -qw "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
! grep -qw qt6-base-abi <<<"$depends" || fail "Depends pins the toolkit's version: $depends"
twice=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | sort | uniq -d)
[ -z "$twice" ] || fail "Depends lists $twice more than once: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw qt6-wayland <<<"$recommends" || fail "Recommends lacks qt6-wayland: $recommends"

# lintian: errors, hardening gaps and reading dpkg's database fail the test; the rest is
# listed in the log.
lintian -I --pedantic --no-tag-display-limit "$deb" >"$WORK/lintian.log" 2>&1
sed 's/^/    lintian: /' "$WORK/lintian.log" >&2
! grep -q '^E: ' "$WORK/lintian.log" || fail "lintian reports errors"
! grep -E 'hardening-|uses-dpkg-database-directly' "$WORK/lintian.log" ||
    fail "lintian: $(grep -E 'hardening-|uses-dpkg-database-directly' "$WORK/lintian.log")"

root=$WORK/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
# The program uses none of the toolkit's private symbols, which tie it to one version.
! objdump -T "$root/usr/bin/quelvar" | grep -q Qt_6_PRIVATE_API ||
    fail "the program uses the toolkit's private interface: $(objdump -T "$root/usr/bin/quelvar" | grep Qt_6_PRIVATE_API | head -n 3)"
for file in usr/bin/quelvar usr/share/applications/quelvar.desktop \
    usr/share/icons/hicolor/48x48/apps/quelvar.png usr/share/icons/hicolor/scalable/apps/quelvar.svg \
    usr/share/man/man1/quelvar.1.gz usr/share/doc/quelvar/copyright usr/share/doc/quelvar/changelog.gz; do
    [ -f "$root/$file" ] || fail "the package has no /$file"
done
ls "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "the package has no metadata"
[ ! -e "$root/usr/share/quelvar/installed-files" ] || fail "the package carries the list of installed files"
grep -qx 'Exec="/usr/bin/quelvar"' "$root/usr/share/applications/quelvar.desktop" ||
    fail "the packaged entry: $(grep ^Exec "$root/usr/share/applications/quelvar.desktop")"
grep -q 'Deutsche Bibelgesellschaft' "$root/usr/share/doc/quelvar/copyright" ||
    fail "the copyright file does not name the verse texts' source"
out=$(env -u DISPLAY "$root/usr/bin/quelvar" --version) || fail "the unpacked program fails on --version"
[ "$out" = "Quelvar $version" ] || fail "the unpacked program says '$out'"

# The unpacked program starts with its window.
for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo import; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
e2e_start_x
e2e_start_wm
APP_BINARY=$root/usr/bin/quelvar start_app
W=$(wait_window "$MAIN_TITLE") || exit 1
shot unpacked >/dev/null || exit 1

# "Quelvar deinstallieren": the package manager's command at once, no question, nothing gone.
cp "$root/usr/bin/quelvar" "$WORK/program.orig"
xdotool mousemove 0 0
open_menu "$W" 350 6
menu_keys q
box=$(wait_window "$APP_TITLE") || exit 1
[ -z "$(find_window 'Bestätigung')" ] || fail "the packaged program asked whether to remove it"
shot packaged-removal >/dev/null || exit 1
xdotool windowactivate --sync "$box" 2>/dev/null || true
wait_until 3 is_active "$box" || true
xdotool key Return
wait_until 5 window_gone "$APP_TITLE" || fail "the message did not close on Return"
[ -z "$(find_window 'Bestätigung')" ] || fail "the packaged program asked after its message"
app_running || fail "the packaged program ended after its message"
cmp -s "$root/usr/bin/quelvar" "$WORK/program.orig" || fail "the packaged program file changed"
[ ! -e "$root/usr/bin/quelvar.sh" ] || fail "a removal script was written"
close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
e2e_log "passed"
