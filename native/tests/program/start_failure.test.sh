#!/usr/bin/env bash
# Without any display the application cannot be built: the program prints
# "erreur au lancement de Corvane" followed by the shell's error on the error
# stream, nothing on the output stream, opens no window and ends with status 101.
# usage: start_failure.test.sh <corvane>
set -uo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND -u BROADWAY_DISPLAY \
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/run" timeout 30 "$program" >"$home/out" 2>"$home/err"
status=$?

fail() { echo "$1"; echo "--- stderr:"; cat "$home/err"; exit 1; }
[[ $status == 101 ]] || fail "expected exit status 101, got $status"
[[ ! -s "$home/out" ]] || fail "unexpected output: $(cat "$home/out")"
grep -q '^erreur au lancement de Corvane: .\+' "$home/err" ||
  fail "no start-up failure text followed by the shell's error"
echo "start failure test passed"
