#!/usr/bin/env bash
# Starts the program under a virtual display: a window titled "Corvane" of
# 1280x820 appears, the program keeps running until that window is closed,
# then it ends by itself. Leaves a screenshot in the output folder.
# usage: smoke.test.sh <corvane> <window_tool> <output-dir>
set -euo pipefail
program=$1 tool=$2 out=$3
mkdir -p "$out"
home=$(mktemp -d)
source "$(dirname "$0")/remove_tree.sh"
cleanup() {
  kill "$pid" 2>/dev/null || true
  remove_tree "$home"
}
trap cleanup EXIT

HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache "$program" &
pid=$!

read -r window width height < <("$tool" find Corvane 30)
echo "window $window: ${width}x${height}"
[[ "$width" == 1280 && "$height" == 820 ]] || { echo "expected 1280x820"; exit 1; }

sleep 3  # let the page paint before the picture is taken
import -window root "$out/smoke.png"
kill -0 "$pid" || { echo "the program ended before its window was closed"; exit 1; }

"$tool" close "$window"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program is still running after its window was closed"
  exit 1
fi
wait "$pid" || { echo "the program ended with status $?"; exit 1; }
echo "smoke test passed"
