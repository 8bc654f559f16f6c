#!/usr/bin/env bash
# Builds the Debian package of Vardex with CPack: vardex_<version>_<arch>.deb in
# <build>/package/, installing the programs under /usr (lib/vardex, bin,
# share/vardex, the desktop entry, the icon, the AppStream file and the manual
# page). Its Depends line lists the Debian packages of the shared libraries
# the programs link against (dpkg-shlibdeps). Install it with
#   apt-get install ./vardex_<version>_<arch>.deb
# Uses the build folder of scripts/build.sh (VARDEX_BUILD_DIR, default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARDEX_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" >/dev/null
rm -f "$build"/package/vardex_*.deb
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
deb=$(ls "$build"/package/vardex_*.deb)
echo "$deb"
echo "  size: $(du -h "$deb" | cut -f1) ($(stat -c %s "$deb") bytes)," \
     "installed size: $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "  Depends: $(dpkg-deb -f "$deb" Depends)"
