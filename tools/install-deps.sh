#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
set -euo pipefail
exec bash "$(dirname "$0")/install-packages.sh" \
  cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libcurl4-openssl-dev \
  libexif-dev libjpeg62-turbo-dev python3 python3-pyftpdlib fonts-dejavu-core fonts-liberation llvm lld curl xvfb xauth iproute2 util-linux
