# Shared by the end-to-end tests: the fake League client started under the
# client's process name, the program under test and its window, pictures.
# Source it after setting: program fake tool ca_dir out.

source "$(dirname "${BASH_SOURCE[0]}")/remove_tree.sh"
work=$(mktemp -d)
fake_pid="" program_pid="" web_pid=""
cleanup() {
  for pid in "$program_pid" "$fake_pid" "$web_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  remove_tree "$work"
}
trap cleanup EXIT
mkdir -p "$out" "$work/client" "$work/home"

# start_client <routes.json>: the fake client, as "LeagueClientUx.exe" in a
# folder of its own, on a free port; its commands go through file descriptor 7
# and its answers to $work/client.out.
start_client() {
  cp "$fake" "$work/client/LeagueClientUx.exe"
  mkfifo "$work/commands"
  exec 7<>"$work/commands"
  local port
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 12000))  # below the range handed out to other sockets
    (cd "$work/client" && exec -a LeagueClientUx.exe ./LeagueClientUx.exe \
        --app-port="$port" --remoting-auth-token=e2e-token \
        --ca-dir="$ca_dir" --script="$1" <&7 >"$work/client.out" 2>&1) &
    fake_pid=$!
    for _ in $(seq 50); do
      grep -q '"ready":true' "$work/client.out" 2>/dev/null && return 0
      kill -0 "$fake_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$fake_pid" 2>/dev/null || true
  done
  echo "the fake client did not start"
  return 1
}

stop_client() {
  kill "$fake_pid"
  wait "$fake_pid" 2>/dev/null || true
  fake_pid=""
}

# start_program: the program with a fresh home; sets window, width, height.
start_program() {
  HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache "$program" &
  program_pid=$!
  read -r window width height < <("$tool" find Corvane 30)
}

# picture <file>: the program's window as it is now.
picture() {
  import -window "$window" "$1"
}

# pill_is_green: the pill region (top right) shows the emerald of a detected
# client.
pill_is_green() {
  picture "$work/shot.png"
  convert "$work/shot.png" -crop 420x80+$((width - 420))+0 +repage -format %c histogram:info:- |
    awk -F'[(),]' '{ r=$2+0; g=$3+0; b=$4+0; if (g > 150 && g - r > 80 && g - b > 30) found=1 }
                   END { exit found ? 0 : 1 }'
}

# wait_for_pill <green|grey> <seconds>
wait_for_pill() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    if pill_is_green; then [[ $1 == green ]] && return 0; else [[ $1 == grey ]] && return 0; fi
    sleep 0.5
  done
  return 1
}

# client_requests: the requests the fake client has recorded, one JSON object
# a line.
client_requests() {
  local before
  before=$(wc -l <"$work/client.out")
  echo '{"cmd":"requests"}' >&7
  for _ in $(seq 50); do
    tail -n +"$((before + 1))" "$work/client.out" | grep -q '^{"ok"' && break
    sleep 0.1
  done
  tail -n +"$((before + 1))" "$work/client.out" | grep '"method":' || true
}
