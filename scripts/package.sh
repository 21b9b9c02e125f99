#!/usr/bin/env bash
# Builds the application for release and packs it as a Debian package that a
# Debian 12 machine installs with apt or dpkg:
#   bash scripts/package.sh [OUT]               builds in build-package/ (Release) and
#                                               writes OUT/korvantile_VERSION_ARCH.deb (OUT: dist/)
#   bash scripts/package.sh --from BUILD [OUT]  packs a build folder as it is, without building
# The package's Depends are the lines of scripts/debian-packages.txt marked "# runtime".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ "${1:-}" = "--from" ]; then
  build=$(cd "$2" && pwd)
  shift 2
else
  scripts/setup.sh
  source scripts/env.sh
  build=$root/${KV_PACKAGE_BUILD_DIR:-build-package}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target korvantile kv-invoke kv-desktop-files
fi
out=$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
id=$(cached KV_APP_ID)
version=$(cached CMAKE_PROJECT_VERSION)
maker=$(cached KV_MAKER_DOMAIN)
[ -n "$id" ] && [ -n "$version" ] || { echo "$build is not a configured build of the application" >&2; exit 1; }
[ -x "$build/app/korvantile" ] || { echo "$build has no window build (GTK 3 and WebKitGTK 4.1)" >&2; exit 1; }
name=korvantile
arch=$(dpkg --print-architecture)
depends=$(sed -n 's/^\([a-z0-9][a-z0-9.+-]*\)[[:space:]]*#[[:space:]]*runtime\b.*/\1/p' scripts/debian-packages.txt \
          | paste -sd, - | sed 's/,/, /g')

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >/dev/null
mkdir -p "$stage/DEBIAN"
cat > "$stage/DEBIAN/control" <<CONTROL
Package: $name
Version: $version
Architecture: $arch
Maintainer: Fenwoldtrix <support@$maker>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: graphics
Priority: optional
Homepage: https://www.$maker/
Description: design vector artwork and send it to vinyl cutters and pen plotters
 Korvantile draws and edits vector artwork, traces bitmaps into paths or
 plotter line art, sets text in installed or downloaded fonts, prints with
 registration marks for print-and-cut, and sends jobs in HPGL or G-code to
 cutters and plotters over USB, serial ports, Wi-Fi or a printer queue.
 .
 The package installs udev rules that let the user at the seat open the USB
 cutters of its machine catalogue.
CONTROL
# Cutters that are already plugged in get the rules' access without a replug;
# nothing of this runs when dpkg installs into another root.
cat > "$stage/DEBIAN/postinst" <<'POSTINST'
#!/bin/sh
set -e
if [ "$1" = configure ] && [ -z "${DPKG_ROOT:-}" ] && command -v udevadm >/dev/null 2>&1; then
  udevadm control --reload-rules || true
  udevadm trigger --subsystem-match=usb --subsystem-match=usbmisc --action=change || true
fi
POSTINST
chmod 0755 "$stage/DEBIAN/postinst"
deb=$out/${name}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Z"${KV_DEB_COMPRESSION:-xz}" --build "$stage" "$deb" >/dev/null
echo "$deb"
