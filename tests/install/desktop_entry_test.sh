#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate (package desktop-file-utils),
# names the executable and icon that get installed, and is the entry the
# taskbar progress refers to.
#   desktop_entry_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
entry=$source_dir/dist/stayfetch.desktop
command -v desktop-file-validate >/dev/null || { echo "skipped: desktop-file-validate is missing"; exit 77; }
desktop-file-validate "$entry"
grep -qx 'Exec=stayfetch' "$entry"
grep -qx 'Icon=stayfetch' "$entry"
grep -qx 'Categories=Network;' "$entry"
grep -qF 'application://stayfetch.desktop' "$source_dir/app/w7_taskbar.cpp"
echo "desktop entry: ok"
