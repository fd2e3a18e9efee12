#!/usr/bin/env bash
# The Debian package: CPack builds it from the build tree, lintian finds no error in it
# (its warnings are logged), it holds the program in /usr/bin, the desktop entry naming
# /usr/bin/quelvar, icons, metadata, manual page and copyright file but no list of installed
# files, and the program unpacked from it starts with its window.
source "$(dirname "$0")/lib.bash"
e2e_setup package "$@"
build=${QUELVAR_BUILD_DIR:?QUELVAR_BUILD_DIR is not set}
for tool in cpack dpkg-deb lintian; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

cpack --config "$build/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$WORK/cpack.log")"
debs=("$WORK"/package/quelvar_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single quelvar_*.deb: $(ls "$WORK/package")"
deb=${debs[0]}
version=$(sed -n 's/^project(Quelvar VERSION \([0-9.]*\).*/\1/p' "$QUELVAR_SOURCE_DIR/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quelvar_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libjpeg62-turbo libpng16-16 libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# lintian: errors fail the test; warnings are listed in the log.
lintian --no-tag-display-limit "$deb" >"$WORK/lintian.log" 2>&1
sed 's/^/    lintian: /' "$WORK/lintian.log" >&2
! grep -q '^E: ' "$WORK/lintian.log" || fail "lintian reports errors"

root=$WORK/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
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
close_by_wm "$W"
wait_app_exit 10
[ "$APP_EXIT" -eq 0 ] || fail "exit code $APP_EXIT after closing, expected 0"
e2e_log "passed"
