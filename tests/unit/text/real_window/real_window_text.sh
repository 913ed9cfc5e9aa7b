#!/bin/sh
# Run under `xvfb-run -a`: text drawn by the player into a real window must show the same
# pixels as the snapshot of the same applet played headless.
#   real_window_text.sh <player> <vxasm> <vxpack> <work folder>
set -eu
player=$1 vxasm=$2 vxpack=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../support/wait_for_window.sh"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
"$vxasm" "$here/main.vxs" main.vxb
"$vxpack" -c main.vxb -m "$here/manifest" -o text.vxa

TEMBROVIA_HEADLESS=1 TEMBROVIA_SNAPSHOT="$work/headless.png" timeout 60 "$player" text.vxa
pngtopnm headless.png | ppmtoppm > headless.ppm

env -u TEMBROVIA_HEADLESS "$player" text.vxa > player.log 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(wait_for_window '^Text window$' "$pid" player.log)
# The window shows its picture once the window thread has uploaded it: grab until it matches.
for attempt in $(seq 1 50); do
  sleep 0.2
  timeout 20 import -window "$window" -depth 8 ppm:- 2>/dev/null | ppmtoppm > grabbed.ppm || continue
  if cmp -s grabbed.ppm headless.ppm; then exit 0; fi
done
echo "the window's pixels differ from the headless snapshot" >&2
exit 1
