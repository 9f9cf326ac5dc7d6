#!/bin/sh
# `cmake --install` of this build into a scratch prefix: every file a desktop expects is there,
# and the installed executable runs on its own data (scripts/check-installed).
#   install_tree.sh BUILD_DIR SOURCE_DIR VERSION [FORBIDDEN_PATH...]
# The executable must not name a FORBIDDEN_PATH (the source and build folders).
set -eu
build=$1 source=$2 version=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# Stripped as a package installs it: the debug sections name the source files by design.
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for f in bin/wakeup share/wakeup/scenes/Main.json share/wakeup/levels/Level_4_30.json \
         share/wakeup/text/localisation.json share/wakeup/sounds/music.wav \
         share/wakeup/config/services.json share/applications/wakeup.desktop \
         share/icons/hicolor/scalable/apps/wakeup.svg share/icons/hicolor/48x48/apps/wakeup.png \
         share/icons/hicolor/64x64/apps/wakeup.png share/icons/hicolor/128x128/apps/wakeup.png \
         share/icons/hicolor/256x256/apps/wakeup.png share/man/man6/wakeup.6.gz \
         share/doc/wakeup/copyright; do
    [ -f "$prefix/$f" ] || { echo "FAIL: not installed: $f"; exit 1; }
done
ls "$prefix"/share/metainfo/*.metainfo.xml >/dev/null || { echo "FAIL: no metainfo"; exit 1; }
# The PNG icons are the size their folder says (the PNG header's width and height).
for size in 48 64 128 256; do
    got=$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/wakeup.png" |
          awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')
    [ "$got" = "${size}x${size}" ] || { echo "FAIL: the ${size} px icon is $got"; exit 1; }
done
"$source/scripts/check-installed" "$prefix" "$version" "$@"
