#!/usr/bin/env bash
# Installs what is missing, builds, starts the local lab and the program against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
bash tools/lab/start-lab.sh
exec build/bin/lumora
