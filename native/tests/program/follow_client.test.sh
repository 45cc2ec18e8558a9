#!/usr/bin/env bash
# End to end: the program, built to trust the fake client's authority, finds a
# fake League client running as "LeagueClientUx.exe", follows it, and the page's
# pill turns green; when the client goes away the page returns to the waiting
# panel. Screenshots of both states go to the output folder.
# usage: follow_client.test.sh <corvane_e2e> <fake_lcu> <window_tool> <ca-dir> <routes.json> <out>
set -euo pipefail
program=$1 fake=$2 tool=$3 ca_dir=$4 routes=$5 out=$6
source "$(dirname "$0")/e2e_lib.sh"

start_client "$routes"
start_program

wait_for_pill green 30 || { cp "$work/shot.png" "$out/not-detected.png"; echo "the pill never turned green"; exit 1; }
sleep 1
picture "$out/client-detected.png"

echo '{"cmd":"subscriptions"}' >&7
sleep 0.5
grep -q 'OnJsonApiEvent_lol-champ-select_v1_session' "$work/client.out" ||
  { echo "the program did not subscribe to the client's events"; cat "$work/client.out"; exit 1; }

# The client goes away: the session ends and the waiting panel comes back.
stop_client
wait_for_pill grey 30 || { cp "$work/shot.png" "$out/still-detected.png"; echo "the pill stayed green"; exit 1; }
cp "$work/shot.png" "$out/client-gone.png"  # the waiting panel, with the reason while it lasts
echo "end-to-end test passed"
