#!/usr/bin/env bash
# Installs the yardsticks the benchmarks in bench/ compare against (Debian 12):
# curl, vipsthumbnail (libvips-tools), ImageMagick, and djpeg and cjpeg
# (libjpeg-turbo-progs). Tests, the local lab and tools/run.sh never need
# these; tools/install-deps.sh installs what they need.
set -euo pipefail
exec bash "$(dirname "$0")/install-packages.sh" curl libvips-tools imagemagick libjpeg-turbo-progs
