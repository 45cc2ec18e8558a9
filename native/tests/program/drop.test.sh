#!/usr/bin/env bash
# Dropping a file onto the program's window leaves its interface in place: the
# window looks the same after the drop as before it, where the view's default
# would have replaced the page with the dropped file. Pictures of both go to
# the output folder.
# usage: drop.test.sh <corvane> <window_tool> <drag_source> <output-dir>
set -euo pipefail
program=$1 tool=$2 drag_source=$3 out=$4
mkdir -p "$out"
home=$(mktemp -d)
pid="" source_pid=""
source "$(dirname "$0")/remove_tree.sh"
cleanup() {
  kill $pid $source_pid 2>/dev/null || true
  wait 2>/dev/null || true
  remove_tree "$home"
}
trap cleanup EXIT

HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache "$program" &
pid=$!
read -r window width height < <("$tool" find Corvane 30)
sleep 3  # let the page paint
import -window "$window" "$out/before-drop.png"

printf 'a dropped file\n' >"$home/dropped.txt"
"$drag_source" "file://$home/dropped.txt" >"$home/source.out" &
source_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$home/source.out" && break; sleep 0.1; done
read -r _ from_x from_y < <(grep '^ready' "$home/source.out")
eval "$(xdotool getwindowgeometry --shell "$window")"
to_x=$((X + width / 2)) to_y=$((Y + height / 2))
xdotool mousemove "$from_x" "$from_y" sleep 0.3 mousedown 1 sleep 0.3 \
  mousemove_relative -- -30 30 sleep 0.3 mousemove "$to_x" "$to_y" sleep 0.5 \
  mousemove $((to_x + 10)) $((to_y + 10)) sleep 0.5 mouseup 1
for _ in $(seq 100); do grep -q '^end' "$home/source.out" && break; sleep 0.1; done
[[ "$(tr '\n' ' ' <"$home/source.out")" == "ready $from_x $from_y begin end " ]] ||
  { echo "the drag did not end on the window:"; cat "$home/source.out"; exit 1; }

sleep 2  # what a drop would load has had time to show
import -window "$window" "$out/after-drop.png"
kill -0 "$pid" || { echo "the program ended"; exit 1; }
# The count of changed pixels may come in scientific notation.
changed=$(compare -metric AE -fuzz 10% "$out/before-drop.png" "$out/after-drop.png" null: 2>&1 || true)
echo "pixels changed by the drop: $changed of $((width * height))"
awk -v changed="${changed%% *}" -v all=$((width * height)) 'BEGIN { exit !(changed * 20 < all) }' ||
  { echo "the drop changed the window's picture"; exit 1; }
echo "drop test passed"
