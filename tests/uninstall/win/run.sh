#!/bin/sh
# Runs one group of the Win32 tests under wine: WINE GROUP. A Win32 program
# cannot make links under wine, so the links that the "links" group meets are
# made here, as unix links, which wine shows to the program as links (and
# those of the "race" group by the host's helper "exchange").
set -eu
wine=$1
group=$2
c=$WINEPREFIX/drive_c
if [ "$group" = links ]; then
  rm -rf "$c/qstest-links"
  mkdir -p "$c/qstest-links/App/sub" "$c/qstest-links/outside/deep"
  ln -s ../outside "$c/qstest-links/App/linkdir"
  ln -s ../../outside/deep "$c/qstest-links/App/sub/deeplink"
  ln -s ../outside/precious.txt "$c/qstest-links/App/filelink"
  ln -s "../users/$(id -un)" "$c/qstest-links/homelink"
  printf x > "$c/qstest-links/outside/precious.txt"
  ln -s outside/precious.txt "$c/qstest-links/cfglink.cfg"
  ln "$c/qstest-links/outside/precious.txt" "$c/qstest-links/hard.cfg"
fi
# The links that the host's helper leaves in the "race" group.
[ "$group" != race ] || rm -rf "$c/qstest-race"
exec "$wine" 'C:\qs\tst_uninstall_win.exe' "$group"
