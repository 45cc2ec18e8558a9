#!/usr/bin/env bash
# End to end: the program, built to trust the fake client's authority, finds a
# fake League client running as "LeagueClientUx.exe", follows it, and the page's
# pill turns green; when the client goes away the page returns to the waiting
# panel. Screenshots of both states go to the output folder.
# usage: follow_client.test.sh <corvane_e2e> <fake_lcu> <window_tool> <ca-dir> <routes.json> <out>
set -euo pipefail
program=$1 fake=$2 tool=$3 ca_dir=$4 routes=$5 out=$6
mkdir -p "$out"
work=$(mktemp -d)
fake_pid="" program_pid=""
cleanup() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n "$fake_pid" ]] && kill "$fake_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The fake client, under the client's process name, in a folder of its own.
mkdir -p "$work/client" "$work/home"
cp "$fake" "$work/client/LeagueClientUx.exe"
mkfifo "$work/commands"
exec 7<>"$work/commands"
start_client() {
  local port
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 30000))
    (cd "$work/client" && exec -a LeagueClientUx.exe ./LeagueClientUx.exe \
        --app-port="$port" --remoting-auth-token=e2e-token \
        --ca-dir="$ca_dir" --script="$routes" <&7 >"$work/client.out" 2>&1) &
    fake_pid=$!
    for _ in $(seq 50); do
      grep -q '"ready":true' "$work/client.out" 2>/dev/null && return 0
      kill -0 "$fake_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$fake_pid" 2>/dev/null || true
  done
  echo "the fake client did not start"; return 1
}
start_client

# True when the pill region (top right of the window) shows the emerald of a
# detected client.
pill_is_green() {
  import -window "$window" "$work/shot.png"
  convert "$work/shot.png" -crop 420x80+$((width - 420))+0 +repage -format %c histogram:info:- |
    awk -F'[(),]' '{ r=$2+0; g=$3+0; b=$4+0; if (g > 150 && g - r > 80 && g - b > 30) found=1 }
                   END { exit found ? 0 : 1 }'
}

wait_for() {  # wait_for <want: green|grey> <seconds>
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    if pill_is_green; then [[ $1 == green ]] && return 0; else [[ $1 == grey ]] && return 0; fi
    sleep 0.5
  done
  return 1
}

HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache "$program" &
program_pid=$!
read -r window width height < <("$tool" find Corvane 30)

wait_for green 30 || { cp "$work/shot.png" "$out/not-detected.png"; echo "the pill never turned green"; exit 1; }
sleep 1
import -window "$window" "$out/client-detected.png"

echo '{"cmd":"subscriptions"}' >&7
sleep 0.5
grep -q 'OnJsonApiEvent_lol-champ-select_v1_session' "$work/client.out" ||
  { echo "the program did not subscribe to the client's events"; cat "$work/client.out"; exit 1; }

# The client goes away: the session ends and the waiting panel comes back.
kill "$fake_pid"
wait "$fake_pid" 2>/dev/null || true
fake_pid=""
wait_for grey 30 || { cp "$work/shot.png" "$out/still-detected.png"; echo "the pill stayed green"; exit 1; }
cp "$work/shot.png" "$out/client-gone.png"  # the waiting panel, with the reason while it lasts
echo "end-to-end test passed"
