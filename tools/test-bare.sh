#!/usr/bin/env bash
# Builds and runs the whole suite as on a fresh machine, with the image tools
# that tools/install-deps.sh does not install hidden: as root, in a private
# mount namespace, /dev/null is bound over every ImageMagick, GraphicsMagick
# and vips program in the PATH folders (/usr/local/bin/convert included), so
# nothing can run them. Then runs ctest and tools/test-alone.sh.
# Usage (as root): bash tools/test-bare.sh [build folder]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || { echo "test-bare.sh: needs root for unshare -m" >&2; exit 2; }
  exec unshare --mount --propagation private bash "$0" --inside "$@"
fi
shift
build="${1:-build}"

tools='^(convert|magick|identify|mogrify|composite|montage|compare|display|import|animate|conjure|stream|gm|vips[a-z]*)(-im[67](\.q16(hdri)?)?)?$'
declare -A hidden=()
IFS=: read -ra dirs <<<"$PATH:/usr/local/bin:/usr/bin:/bin"
for d in "${dirs[@]}"; do
  [ -d "$d" ] || continue
  for f in "$d"/*; do
    [[ $(basename "$f") =~ $tools ]] && [ -e "$f" ] || continue
    real=$(readlink -f "$f")
    [ -n "${hidden[$real]-}" ] && continue
    mount --bind /dev/null "$real"
    hidden[$real]=1
  done
done
echo "hidden (${#hidden[@]}): $(printf '%s ' "${!hidden[@]}" | tr ' ' '\n' | sort | tr '\n' ' ')"
for t in convert magick identify vipsthumbnail; do
  if command -v "$t" >/dev/null 2>&1 && "$t" -version >/dev/null 2>&1; then
    echo "test-bare.sh: $t still runs" >&2
    exit 1
  fi
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"${JOBS:-$(nproc)}" || status=1
bash tools/test-alone.sh "$build" || status=1
exit $status
