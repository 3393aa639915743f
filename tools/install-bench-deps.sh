#!/usr/bin/env bash
# Installs the yardsticks the benchmarks in bench/ compare against (Debian 12):
# curl, vipsthumbnail (libvips-tools) and ImageMagick. Tests, the local lab and
# tools/run.sh never need these; tools/install-deps.sh installs what they need.
set -euo pipefail
pkgs=(curl libvips-tools imagemagick)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
