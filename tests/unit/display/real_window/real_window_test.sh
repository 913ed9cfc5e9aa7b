#!/bin/sh
# Run under `xvfb-run -a`: the player shows an applet in real windows on the X server; the
# picture X has for display 1's window must equal the snapshot of the same applet played
# headless, pixel for pixel. The fixed and the sizeable window are checked by their size
# hints. An applet that ends on an error shows the final report as a message box titled
# "TembroviaPlayer", which goes when Return is pressed.
#   real_window_test.sh <player> <vxasm> <vxpack> <work folder>
set -eu
player=$1 vxasm=$2 vxpack=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../support/wait_for_window.sh"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
"$vxasm" "$here/main.vxs" main.vxb
"$vxpack" -c main.vxb -m "$here/manifest" -o real.vxa

TEMBROVIA_HEADLESS=1 TEMBROVIA_SNAPSHOT="$work/headless.png" timeout 60 "$player" real.vxa
pngtopnm headless.png | ppmtoppm > headless.ppm

env -u TEMBROVIA_HEADLESS "$player" -DEBUGDEVICE "::file$work/debug.txt" real.vxa > player.log 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(wait_for_window '^Real window$' "$pid" player.log)
# The window shows its picture once the window thread has uploaded it: grab until it matches.
matched=no
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  sleep 0.2
  timeout 20 import -window "$window" -depth 8 ppm:- 2>/dev/null | ppmtoppm > grabbed.ppm || continue
  if cmp -s grabbed.ppm headless.ppm; then matched=yes; break; fi
done
if [ "$matched" != yes ]; then
  echo "the window's pixels differ from the headless snapshot" >&2
  head -c 20 grabbed.ppm | head -2 >&2
  exit 1
fi

# The borderless window exists (without a window manager X shows no frame for any window, and
# SDL sets no decoration hints then, so there is nothing cheap to look at); a sizeable window's
# size hints allow another size, a fixed window's do not.
xdotool search --limit 1 --name '^Borderless window$' > /dev/null ||
  { echo "no borderless window" >&2; exit 1; }
sizeable=$(xdotool search --limit 1 --name '^Sizeable window$')
hints() { xprop -id "$1" WM_NORMAL_HINTS; }
if hints "$window" | grep -q 'maximum size'; then :; else
  echo "the fixed window has no maximum size: $(hints "$window")" >&2; exit 1
fi
if hints "$sizeable" | grep -q 'maximum size: 32 by 32'; then
  echo "the sizeable window cannot change its size: $(hints "$sizeable")" >&2; exit 1
fi
wait $pid

"$vxasm" "$here/error.vxs" error.vxb
"$vxpack" -c error.vxb -o error.vxa
env -u TEMBROVIA_HEADLESS "$player" error.vxa 2> error-stderr.txt &
pid=$!
# Windows come and go while the player ends: look again until the report is there.
report=
for attempt in $(seq 1 50); do
  # The box carries its title only as _NET_WM_NAME, which xwininfo reads.
  report=$(xwininfo -root -tree 2>/dev/null | awk '/"TembroviaPlayer"/ {print $1; exit}')
  [ -n "$report" ] && break
  sleep 0.2
done
if [ -z "$report" ]; then
  echo "no message box for the final report" >&2
  exit 1
fi
sleep 0.3
xdotool key --window "$report" Return 2>/dev/null || true
for attempt in $(seq 1 10); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
kill $pid 2>/dev/null || true  # a box that takes no synthetic keys has done its part
wait $pid || true
if [ -s error-stderr.txt ]; then
  echo "the report went to standard error instead of a message box: $(cat error-stderr.txt)" >&2
  exit 1
fi
trap - EXIT
echo "real window matches the headless snapshot"
