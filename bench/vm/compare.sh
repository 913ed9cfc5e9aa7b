#!/usr/bin/env bash
# Runs the VM's six workloads (bench/vm/workloads) as applets on the player, as they are
# played (with the player's line hook), and the same programs on node --jitless and python3;
# five runs each, interleaved; prints the median CPU time (user + system, whole process) and
# the ratios to the player.
#   bench/vm/compare.sh [build-dir]      (default: build; needs tembrovia, vxasm, vxpack)
# BASELINE=<another tembrovia> adds its times as a "before" column, interleaved with the
# rest; PYTHON=0 leaves python3 out (its loops take the longest).
# node is installed here when missing (apt-get install nodejs): the player does not need it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
workloads="$root/bench/vm/workloads"
runs=5

if ! command -v node >/dev/null; then
  echo "installing nodejs for the comparison" >&2
  apt-get install -y nodejs >/dev/null
fi
player=$(find "$build" -maxdepth 3 -type f -name tembrovia -perm -u+x | head -1)
vxasm=$(find "$build" -type f -name vxasm -perm -u+x | head -1)
vxpack=$(find "$build" -type f -name vxpack -perm -u+x | head -1)
[[ -n "$player" && -n "$vxasm" && -n "$vxpack" ]] || { echo "build tembrovia, vxasm and vxpack in $build" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# name  applet  node/python workload
cases=(
  "loop(body-own-line) loop_own_line loop"
  "loop(one-line) loop_one_line loop"
  "fib(32) fib fib"
  "array-5e6x10 array array"
  "string-keys-1e6 string_keys string_keys"
  "Abs-1e7 abs abs"
  "StrLen-1e7 strlen strlen"
)
for c in "${cases[@]}"; do
  read -r _ applet _ <<<"$c"
  "$vxasm" "$workloads/$applet.vxs" "$work/$applet.vxb" >/dev/null
  "$vxpack" -c "$work/$applet.vxb" -o "$work/$applet.vxa" >/dev/null
done

cpu() {  # CPU seconds of one run of a command
  /usr/bin/time -o "$work/time.txt" -f "%U %S" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.3f", $1 + $2 }' "$work/time.txt"
}
median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

baseline=${BASELINE:-}
python=${PYTHON:-1}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
printf "%-22s %9s %9s %9s %9s %12s %12s\n" workload before player node python node/player python/player
for c in "${cases[@]}"; do
  read -r name applet script <<<"$c"
  b=() p=() n=() y=()
  for ((i = 0; i < runs; i++)); do
    [[ -n "$baseline" ]] && b+=("$(TEMBROVIA_HEADLESS=1 cpu "$baseline" "$work/$applet.vxa")")
    p+=("$(TEMBROVIA_HEADLESS=1 cpu "$player" "$work/$applet.vxa")")
    n+=("$(cpu node --jitless "$workloads/workloads.js" "$script")")
    [[ "$python" != 0 ]] && y+=("$(cpu python3 "$workloads/workloads.py" "$script")")
  done
  mb=- my=-
  [[ -n "$baseline" ]] && mb=$(echo "${b[*]}" | median)
  mp=$(echo "${p[*]}" | median) mn=$(echo "${n[*]}" | median)
  [[ "$python" != 0 ]] && my=$(echo "${y[*]}" | median)
  printf "%-22s %9s %9s %9s %9s %12s %12s\n" "$name" "$mb" "$mp" "$mn" "$my" \
    "$(ratio "$mn" "$mp")" "$(ratio "$my" "$mp")"
done
