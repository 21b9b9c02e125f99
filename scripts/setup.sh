#!/usr/bin/env bash
# Installs whatever the build and the tests need and is missing on a Debian 12
# machine: Debian packages (apt-get, as root) and the front end's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

wanted=$(sed 's/#.*//' scripts/debian-packages.txt | grep -v '^\s*$')
missing=()
for pkg in $wanted; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run as root (or install these packages first): ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "Node.js with npm is needed for the front end, the web-font catalogue and the G-code and DXF checks." >&2
  exit 1
fi

# The front end, the G-code and DXF checks' readers and the web-font
# catalogue's data package; npm ci only when a lock file differs from the one
# last installed.
for dir in frontend tools/gcode-check tools/dxf-check tools/webfont-catalog; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.kv-lock"
  if ! cmp -s "$dir/package-lock.json" "$stamp" 2>/dev/null; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$dir/package-lock.json" "$stamp"
  fi
done
