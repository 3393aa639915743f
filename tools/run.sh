#!/usr/bin/env bash
# Installs what is missing, builds, starts the local lab and the program against it.
# The program runs from build/run, a copy of the built program folder, so that
# what it writes there (settings, downloaded pictures) never touches build/bin,
# which the tests read.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
bash tools/lab/start-lab.sh
mkdir -p build/run
for f in build/bin/*; do
  [ -f "$f" ] || continue
  case "$(basename "$f")" in
    config.ini|splash.jpg|header.bmp) cp -n "$f" build/run/ ;;  # the program's own from here on
    *) cp "$f" build/run/ ;;
  esac
done
exec build/run/lumora
