#!/usr/bin/env bash
# End to end: in champion select with the pick locked, the page (with the
# example build of the locked champion and the static data of a fake CDN)
# imports the build by itself through the program into the fake client, which
# records exactly what was written. A screenshot of the champion-select view
# goes to the output folder.
# usage: import_on_lock.test.sh <corvane_e2e> <fake_lcu> <window_tool> <ca-dir> <routes.json>
#        <cdn-port> <service-port> <cdn-fixtures> <out>
set -euo pipefail
program=$1 fake=$2 tool=$3 ca_dir=$4 routes=$5 cdn_port=$6 service_port=$7 fixtures=$8 out=$9
here=$(dirname "$0")
source "$here/e2e_lib.sh"

python3 "$here/fake_web.py" "$cdn_port" "$service_port" "$fixtures" >"$work/web.out" 2>&1 &
web_pid=$!
for _ in $(seq 50); do grep -q ready "$work/web.out" && break; sleep 0.1; done
grep -q ready "$work/web.out" || { echo "the fake CDN did not start"; cat "$work/web.out"; exit 1; }

start_client "$routes"
start_program

deadline=$((SECONDS + 60))
until client_requests | grep -q '"method":"PUT"'; do
  if ((SECONDS > deadline)); then
    picture "$out/no-import.png"
    echo "the build was not imported; requests seen:"; client_requests
    exit 1
  fi
  sleep 0.5
done
sleep 1.5  # the page shows the steps of the import
picture "$out/champ-select-imported.png"
client_requests | python3 "$here/check_import.py"
echo "end-to-end import test passed"
