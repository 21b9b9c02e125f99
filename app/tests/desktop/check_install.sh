#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a Linux desktop finds
# there, with the desktop's own tools: the programs, the desktop entry, the
# AppStream metainfo, the project file type (recognised by name and by its
# content), "Open with" for it, the icons at every size and the udev rules.
#   check_install.sh BUILD PREFIX ID UDEV_CHECKER
set -uo pipefail
build=$1 prefix=$2 id=$3 checker=$4
failed=0
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
run() { local out; out=$("$@" 2>&1) || { fail "$* said: $out"; return 1; }; [ -z "$out" ] || echo "$out"; }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }
for f in bin/korvantile bin/kv-invoke; do [ -x "$prefix/$f" ] || fail "$f is not installed"; done
[ "$("$prefix/bin/kv-invoke" app_version '{}')" = '"1.2.9"' ] || fail "the installed kv-invoke does not answer"

entry=$prefix/share/applications/$id.desktop
run desktop-file-validate "$entry"
for line in "Exec=korvantile %F" "Icon=$id" "Name=Korvantile" "Categories=Graphics;2DGraphics;VectorGraphics;" \
            "MimeType=application/x-korvantile;" "StartupWMClass=$id"; do
  grep -qxF "$line" "$entry" || fail "$entry has no line $line"
done

run appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml"

mime=$prefix/share/mime/packages/$id.xml
run xmllint --noout "$mime"
# The desktop's own view: a MIME database and an "Open with" cache built
# from the installed files alone, then asked about real files.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/share/mime/packages" "$data/share/applications"
cp "$mime" "$data/share/mime/packages/"
cp "$entry" "$data/share/applications/"
XDG_DATA_DIRS="$data/share" run update-mime-database "$data/share/mime"
run update-desktop-database "$data/share/applications"
grep -qxF "application/x-korvantile=$id.desktop;" "$data/share/applications/mimeinfo.cache" \
  || fail "the entry does not offer itself for application/x-korvantile"
printf '{\n  "korvantile": 2,\n  "sheets": []\n}\n' > "$data/Sign order.kv"
cp "$data/Sign order.kv" "$data/renamed"
printf '{"name": "not a project"}\n' > "$data/other.json"
kind() { XDG_DATA_DIRS="$data/share:/usr/share" XDG_DATA_HOME="$data/none" gio info -a standard::content-type "$1" \
         | sed -n 's/^ *standard::content-type: //p'; }
for row in "Sign order.kv|application/x-korvantile" "renamed|application/x-korvantile" "other.json|application/json"; do
  file=${row%%|*} want=${row#*|}
  got=$(kind "$data/$file")
  [ "$got" = "$want" ] || fail "$file is seen as '$got', not $want"
done

for size in 16 32 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ ! -f "$icon" ]; then fail "no ${size}x${size} icon"; continue; fi
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done
run xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$id.svg"

rules=$prefix/lib/udev/rules.d/70-$id.rules
run python3 "$checker" --self-test >/dev/null
run python3 "$checker" "$rules"
for pair in "usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"0483\", ATTR{idProduct}==\"5750\"" \
            "usbmisc\", KERNEL==\"lp[0-9]*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"5750\""; do
  grep -qF "SUBSYSTEM==\"$pair, TAG+=\"uaccess\"" "$rules" || fail "$rules does not grant $pair"
done

echo "install checks: $failed failed"
[ "$failed" -eq 0 ]
