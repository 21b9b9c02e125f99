#!/usr/bin/env bash
# Packs the build with scripts/package.sh and checks the package as dpkg sees
# it: its fields, its files, that its Depends cover every library the programs
# load, and (as root) that it installs into a throwaway root, runs from there
# and removes cleanly.
#   check_package.sh SOURCE BUILD OUT ID
set -uo pipefail
source=$1 build=$2 out=$3 id=$4
failed=0
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }

rm -rf "$out"
KV_DEB_COMPRESSION=gzip bash "$source/scripts/package.sh" --from "$build" "$out" >/dev/null \
  || { echo "FAILED: scripts/package.sh"; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAILED: no single package in $out"; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "korvantile_1.2.9_$arch.deb" ] || fail "the package is named $(basename "$deb")"
for row in "Package|korvantile" "Version|1.2.9" "Architecture|$arch" "Section|graphics"; do
  got=$(dpkg-deb --field "$deb" "${row%%|*}")
  [ "$got" = "${row#*|}" ] || fail "${row%%|*} is '$got'"
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"

contents=$(dpkg-deb --contents "$deb")
files=$(awk '{print $6}' <<<"$contents")
want=(./usr/bin/korvantile ./usr/bin/kv-invoke ./usr/share/applications/$id.desktop
      ./usr/share/metainfo/$id.metainfo.xml ./usr/share/mime/packages/$id.xml
      ./usr/lib/udev/rules.d/70-$id.rules ./usr/share/icons/hicolor/scalable/apps/$id.svg)
for size in 16 32 48 64 128 256 512; do want+=(./usr/share/icons/hicolor/${size}x${size}/apps/$id.png); done
for f in "${want[@]}"; do grep -qxF "$f" <<<"$files" || fail "the package has no $f"; done
strays=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$files")
[ -z "$strays" ] || fail "files outside /usr: $strays"
owners=$(awk '{print $2}' <<<"$contents" | sort -u)
[ "$owners" = "root/root" ] || fail "owners other than root: $owners"

# Every library the programs load directly comes with a package in Depends.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb --extract "$deb" "$tree/x"
listed=" $(sed 's/ ([^)]*)//g; s/,/ /g' <<<"$depends") "
sonames=$(for bin in korvantile kv-invoke; do objdump -p "$tree/x/usr/bin/$bin" | awk '$1 == "NEEDED" {print $2}'; done \
          | sort -u)
[ -n "$sonames" ] || fail "objdump found no libraries the programs load"
# One look-up for all of them: each line is "package[, package...]: path".
owned=$(dpkg -S $(sed 's#^#*/#' <<<"$sonames") 2>/dev/null)
for soname in $sonames; do
  owners=$(awk -v so="/$soname" 'substr($NF, length($NF) - length(so) + 1) == so' <<<"$owned" \
           | sed 's/: [^:]*$//; s/, /\n/g' | cut -d: -f1 | sort -u)
  [ -n "$owners" ] || { fail "the programs need $soname, which no installed package ships"; continue; }
  found=0
  for o in $owners; do [[ $listed == *" $o "* ]] && found=1; done
  [ $found -eq 1 ] || fail "the programs need $soname from $(echo $owners), which Depends does not list"
done

if [ "$(id -u)" -eq 0 ]; then
  r=$tree/root
  mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$r/var/log"
  touch "$r/var/lib/dpkg/status"
  # No chroot: the throwaway root has no shell; the maintainer script sees DPKG_ROOT.
  dpkg --root="$r" --force-depends --force-script-chrootless -i "$deb" >"$tree/dpkg.log" 2>&1 \
    || fail "dpkg -i said: $(cat "$tree/dpkg.log")"
  [ "$(dpkg-query --root="$r" -W -f='${Status}' korvantile)" = "install ok installed" ] || fail "not installed"
  [ "$("$r/usr/bin/kv-invoke" app_version '{}')" = '"1.2.9"' ] || fail "the installed kv-invoke does not answer"
  dpkg --root="$r" --force-script-chrootless -r korvantile >"$tree/dpkg.log" 2>&1 || fail "dpkg -r said: $(cat "$tree/dpkg.log")"
  [ ! -e "$r/usr/bin/korvantile" ] || fail "dpkg -r left /usr/bin/korvantile"
else
  echo "not root: the install into a throwaway root is left out"
fi

echo "package checks: $failed failed"
[ "$failed" -eq 0 ]
