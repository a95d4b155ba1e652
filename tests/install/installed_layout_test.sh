#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would,
# with a temporary home: the command line finds its settings and area
# database in the XDG folders, crawls and refreshes against the sample site;
# a copy beside a writable db/ stays portable; the window starts offscreen.
#   installed_layout_test.sh CMAKE BUILD_DIR SAMPLE_SITE WITH_WINDOW(ON|OFF)
set -euo pipefail
cmake=$1 build=$2 sample_site=$3 with_window=$4

tmp=$(mktemp -d)
site_pid=
cleanup() {
  if [ -n "$site_pid" ]; then { kill "$site_pid" && wait "$site_pid"; } 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
has() { grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$3"; }; }

prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "cmake --install"; }
seed=$prefix/share/stayfetch/stf_data.db
[ -f "$seed" ] || fail "no seed area database at $seed"
[ "$(stat -c %a "$seed")" = 444 ] || fail "the seed is not read-only"
cp "$seed" "$tmp/seed-as-installed.db"
touch "$tmp/installed"

# --- command line, per-user layout -------------------------------------
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/xdg-config XDG_DATA_HOME=$tmp/xdg-data
mkdir -p "$HOME" "$tmp/work"
settings=$XDG_CONFIG_HOME/stayfetch/stf.ini
database=$XDG_DATA_HOME/stayfetch/stf_data.db
cli=$prefix/bin/stayfetch-cli

# First start, no settings yet: the database is copied, the settings are missing.
status=0
"$cli" -o "$tmp/work/none.csv" --pref 北海道 2>"$tmp/err" || status=$?
[ "$status" = 4 ] || fail "first start without settings exits $status, not 4"
has "$tmp/err" "設定ファイル $settings を読み込めませんでした" "the settings are not looked for at $settings"
[ -f "$database" ] || fail "no area database copied to $database"
cmp -s "$seed" "$database" || fail "the copied database differs from the seed"
[ -w "$database" ] || fail "the copied database is not writable"

# The sample site writes its [Site] section into the settings file; the
# certificate is named relative to the settings folder.
(cd "$XDG_CONFIG_HOME/stayfetch" && exec "$sample_site" --cert-out site-ca.pem --site-ini stf.ini) >"$tmp/ports" &
site_pid=$!
for _ in $(seq 100); do
  grep -q '^http_port=' "$tmp/ports" && break
  kill -0 "$site_pid" 2>/dev/null || fail "the sample site did not start"
  sleep 0.1
done
grep -q '^http_port=' "$tmp/ports" || fail "the sample site did not answer"
sed -i 's|^CaFile=.*|CaFile=site-ca.pem|' "$settings"

"$cli" --refresh-areas 2>"$tmp/err" || { cat "$tmp/err" >&2; fail "--refresh-areas"; }
has "$tmp/err" "詳細エリアを作り直しました: 30 件" "the refresh did not complete"
cmp -s "$seed" "$database" && fail "the refresh did not rewrite $database"
cmp -s "$seed" "$tmp/seed-as-installed.db" || fail "the refresh changed the seed"

csv=$HOME/浜松.csv
"$cli" -o "$csv" --area 静岡県 浜松・浜名湖 2>"$tmp/err" || { cat "$tmp/err" >&2; fail "crawl"; }
has "$tmp/err" "取得が完了しました: $csv" "the crawl did not complete"
[ "$(grep -c $'\r$' "$csv")" -ge 2 ] || fail "$csv does not hold a header and a facility"

written=$(find "$prefix" -newer "$tmp/installed" -print)
[ -z "$written" ] || fail "files written into the installation: $written"

# --- command line, portable copy ----------------------------------------
mkdir -p "$tmp/portable/db"
cp "$cli" "$tmp/portable/"
status=0
"$tmp/portable/stayfetch-cli" -o "$tmp/work/none.csv" --pref 北海道 2>"$tmp/err" || status=$?
[ "$status" = 4 ] || fail "portable copy exits $status, not 4"
has "$tmp/err" "エリアデータベース" "the portable copy does not look for its database"
cp "$seed" "$tmp/portable/db/stf_data.db" && chmod u+w "$tmp/portable/db/stf_data.db"
"$tmp/portable/stayfetch-cli" -o "$tmp/work/none.csv" --pref 北海道 2>"$tmp/err" || status=$?
has "$tmp/err" "設定ファイル $tmp/portable/db/stf.ini を読み込めませんでした" "the portable copy does not use db/stf.ini"

# --- window, offscreen, XDG folders left to their defaults ----------------
if [ "$with_window" = ON ]; then
  windowHome=$tmp/window-home
  mkdir -p "$windowHome" "$tmp/temp" "$tmp/runtime"
  chmod 700 "$tmp/runtime"
  status=0
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$windowHome" TMPDIR="$tmp/temp" XDG_RUNTIME_DIR="$tmp/runtime" \
    QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/stayfetch" 2>"$tmp/err" || status=$?
  # Still open after five seconds: the window came up and waited for the user.
  [ "$status" = 124 ] || { cat "$tmp/err" >&2; fail "the window ended with $status"; }
  grep -E 'Sanitizer|runtime error' "$tmp/err" && fail "the window reported errors"
  [ -f "$windowHome/.local/share/stayfetch/stf_data.db" ] || fail "the window did not copy its area database"
  [ -d "$windowHome/.config/stayfetch" ] || fail "the window did not make its settings folder"
  [ -f "$tmp/temp/Quilla_Search.lock" ] || fail "the single-instance lock is not in the temporary folder"
fi
echo "installed layout: ok"
