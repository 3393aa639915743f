#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests and benchmarks),
# starts the local lab and the program against it. The lab is stopped again
# when the program ends, unless it was already running before.
# The program runs from build/run, a copy of the built program folder, so that
# what it writes there (settings, downloaded pictures) never touches build/bin,
# which the tests read.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh lumora
# start-lab.sh writes a pid file for each server it starts, none for one it reuses.
rm -f build/lab/web.pid build/lab/ftp.pid
stop_lab() {
  for f in build/lab/web.pid build/lab/ftp.pid; do
    [ -f "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
  done
}
trap stop_lab EXIT
bash tools/lab/start-lab.sh
mkdir -p build/run
for f in build/bin/*; do
  [ -f "$f" ] || continue
  case "$(basename "$f")" in
    config.ini|splash.jpg|header.bmp) cp -n "$f" build/run/ ;;  # the program's own from here on
    *) cp "$f" build/run/ ;;
  esac
done
build/run/lumora
