#!/bin/sh
# Makes the wine prefix for the Win32 tests afresh: WINE WINESERVER EXE...
# The user's folders in it (Desktop, Documents...) are links to $HOME, which
# the tests point into the build folder. Drive Z: (wine's view of the host's
# root) is removed, so that no path of a test, right or wrong, reaches the
# host's files through it; the programs under test are copied onto drive C:
# and run from there.
set -eu
wine=$1
wineserver=$2
shift 2
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$HOME" "${TMPDIR:-$HOME}"
"$wine" wineboot -i
"$wineserver" -w
rm -f "$WINEPREFIX/dosdevices/z:"
mkdir -p "$WINEPREFIX/drive_c/qs"
cp "$@" "$WINEPREFIX/drive_c/qs/"
