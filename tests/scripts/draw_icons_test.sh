#!/usr/bin/env bash
# resources/icons/draw_icons.py, run on a copy of resources/: on the files as they are it
# changes nothing (the pictures it draws come out the same, the resource list keeps every line,
# the hand-drawn pad/ ones too); a drawing whose line is missing gets it back in its place.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/resources"
if ! command -v python3 >/dev/null; then
  echo "Skipped: python3, which runs the drawing script, is not installed"
  exit 77
fi
copy=$(mktemp -d "${TMPDIR:-/tmp}/sonvia-icons-XXXXXX")
trap 'rm -rf "$copy"' EXIT

failed=0
draw() {
  rm -rf "${copy:?}/resources"
  cp -r "$src" "$copy/resources"
  if [ -n "$1" ]; then sed -i "\#<file>$1</file>#d" "$copy/resources/sonvia.qrc"; fi
  python3 "$copy/resources/icons/draw_icons.py" >/dev/null
  if ! diff -r "$src" "$copy/resources"; then
    echo "FAIL: drawing${1:+ without the line of $1} changed resources/ (above)"
    failed=1
  fi
}
draw ""
draw icons/flanger.svg
draw icons/zoomout.svg
exit $failed
