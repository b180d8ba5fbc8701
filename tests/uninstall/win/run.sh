#!/bin/sh
# Runs one group of the Win32 tests under wine: WINE GROUP. A Win32 program
# cannot make links under wine, so the links that the "links" group meets are
# made here, as unix links, which wine shows to the program as links (and
# those of the "race" group by the host's helper "exchange"). Exit status 77
# marks a group skipped.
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
if [ "$group" = many ]; then
  rm -rf "$c/qstest-many"
  mkdir -p "$c/qstest-many/Many/many"
  (cd "$c/qstest-many/Many/many" && seq -f f%.0f 0 99999 | xargs touch)
fi
# The "mounts" group meets a bind mount of a folder outside the installation
# and a file system in memory inside it, mounted here and unmounted after.
if [ "$group" = mounts ]; then
  m=$c/qstest-mounts
  umount -l "$m/App/bound" "$m/App/sub/memory" 2>/dev/null || true
  rm -rf "$m"
  mkdir -p "$m/App/bound" "$m/App/sub/memory" "$m/outside"
  printf x > "$m/outside/precious.txt"
  if ! mount --bind "$m/outside" "$m/App/bound" 2>/dev/null; then
    echo "mounts: skipped, this test may not mount folders (it needs to run as root, outside a container that forbids it)"
    exit 77
  fi
  if ! mount -t tmpfs -o size=1m qs-test "$m/App/sub/memory" 2>/dev/null; then
    umount -l "$m/App/bound"
    echo "mounts: skipped, this test may not mount a file system in memory"
    exit 77
  fi
  printf x > "$m/App/sub/memory/kept.txt"
  status=0
  "$wine" 'C:\qs\tst_uninstall_win.exe' "$group" || status=$?
  umount -l "$m/App/bound" "$m/App/sub/memory"
  exit $status
fi
exec "$wine" 'C:\qs\tst_uninstall_win.exe' "$group"
