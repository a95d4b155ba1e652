#!/usr/bin/env bash
# The manual pages as man shows them on an 80-column terminal in a UTF-8
# locale: no troff warning (such as a line it cannot break) and no line
# wider than the terminal.
# Usage: man_pages_test.sh <source dir>
set -euo pipefail
dist="$1/dist"
if ! command -v man >/dev/null; then
  echo "man is not installed (tools/install-deps.sh installs man-db)" >&2
  exit 1
fi
export LC_ALL=C.UTF-8 MANWIDTH=80
status=0
for page in "$dist"/stayfetch.1 "$dist"/stayfetch-cli.1; do
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "$(basename "$page"): $warnings" >&2
    status=1
  fi
  # Not on a terminal, man leaves out the bold and underline codes.
  widest=$(man -l "$page" 2>/dev/null | wc -L)
  if [ "$widest" -gt 80 ]; then
    echo "$(basename "$page"): a line is $widest columns wide" >&2
    status=1
  fi
done
exit $status
