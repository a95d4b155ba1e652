#!/usr/bin/env bash
# Opens Stayfetch against the local sample site, for a first look:
#   1. builds the window and the sample site into build/ when needed,
#   2. starts the sample site on loopback (any free ports),
#   3. writes its [Site] section (hosts, domain, its certificate) into
#      build/bin/db/stf.ini, keeping the window's own [Config] section,
#   4. opens the window; the sample site stops when the window closes.
# Needs a display and the packages of tools/install-deps.sh. Options are
# passed to the sample site, e.g. its fault switches:
#   bash tools/run-demo.sh --unavailable-every 7
# (stayfetch-sample-site --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

# Another build folder may be named in STF_BUILD_DIR.
build=${STF_BUILD_DIR:-build}
bin="$build/bin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo: no display (DISPLAY/WAYLAND_DISPLAY unset); try: xvfb-run -a bash tools/run-demo.sh" >&2
  exit 1
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target stayfetch stayfetch-sample-site

ports=$(mktemp)
site_pid=
app_pid=
cleanup() {
  for pid in $app_pid $site_pid; do
    { kill "$pid" && wait "$pid"; } 2>/dev/null || true
  done
  rm -f "$ports"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$bin/stayfetch-sample-site" --cert-out "$bin/db/sample-site-ca.pem" --site-ini "$bin/db/stf.ini" "$@" >"$ports" &
site_pid=$!
for _ in $(seq 100); do
  grep -q '^http_port=' "$ports" && break
  kill -0 "$site_pid" 2>/dev/null || { echo "run-demo: the sample site did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^http_port=' "$ports" || { echo "run-demo: the sample site did not answer" >&2; exit 1; }
echo "run-demo: sample site on 127.0.0.1 ($(tr '\n' ' ' <"$ports")); settings in $bin/db/stf.ini"

# In the background, so that Ctrl+C here also closes the window.
"$bin/stayfetch" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=
exit "$status"
