#!/usr/bin/env bash
# Builds the Debian package from the build folder (cpack -G DEB) and checks
# its control data and contents. Exit 77 (skipped) where no package can be
# made: a sanitizer build, a build without the window, or no dpkg tools.
#   package_test.sh CPACK BUILD_DIR SANITIZE(ON|OFF) WITH_WINDOW(ON|OFF)
set -euo pipefail
cpack=$1 build=$2 sanitize=$3 with_window=$4

skip() { echo "skipped: $*"; exit 77; }
[ "$sanitize" = OFF ] || skip "a sanitizer build is not packaged"
[ "$with_window" = ON ] || skip "the package needs the window"
for tool in dpkg-deb dpkg-shlibdeps; do command -v "$tool" >/dev/null || skip "$tool is missing"; done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
packages=("$tmp"/stayfetch_*.deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || fail "no stayfetch_*.deb made"
deb=${packages[0]}

dpkg-deb --info "$deb" >"$tmp/info"
dpkg-deb --field "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | sort -u >"$tmp/depends"
for package in libqt6widgets6 libqt6dbus6 qt6-qpa-plugins libcurl4 libsqlite3-0 fonts-noto-cjk; do
  grep -qx "$package" "$tmp/depends" || { cat "$tmp/info" >&2; fail "Depends lacks $package"; }
done
[ "$(dpkg-deb --field "$deb" Package)" = stayfetch ] || fail "the package is not named stayfetch"

dpkg-deb --contents "$deb" | awk '{print $1, $NF}' >"$tmp/contents"
while read -r mode path; do
  grep -qx -- "$mode $path" "$tmp/contents" || { cat "$tmp/contents" >&2; fail "missing $mode $path"; }
done <<'LIST'
-rwxr-xr-x ./usr/bin/stayfetch
-rwxr-xr-x ./usr/bin/stayfetch-cli
-rw-r--r-- ./usr/share/applications/stayfetch.desktop
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/stayfetch.svg
-rw-r--r-- ./usr/share/man/man1/stayfetch-cli.1.gz
-rw-r--r-- ./usr/share/man/man1/stayfetch.1.gz
-r--r--r-- ./usr/share/stayfetch/stf_data.db
LIST
# Only the programs and their files: no test, benchmark or tool.
[ "$(grep -c '^-' "$tmp/contents")" = 7 ] || { cat "$tmp/contents" >&2; fail "unexpected files in the package"; }
echo "package: ok ($(basename "$deb"))"
