#!/usr/bin/env python3
"""A button in a real window on an X server: xdotool's clicks reach its handlers, and
WaitLeftMouse sleeps (well under 1 % of a core) until the next click.

Run under xvfb-run: packs the applet of real_window/, plays it with the SDL backend, clicks
outside the button and on it, measures the player's CPU time while it waits in
WaitLeftMouse, then clicks again to end the wait."""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The real-input test of the event handlers finds windows and drives xdotool the same way.
sys.path.insert(0, os.path.join(HERE, "..", "..", "events"))
from x11_events_check import start_player_window, xdotool  # noqa: E402
TITLE = "tembrovia-buttons-x11"
EXPECTED = ["OnMouseDown 1 140 70", "OnMouseUp 1 140 70", "waiting", "WaitLeftMouse ended"]
IDLE_SECONDS = 3.0


def lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return [line.rstrip("\n") for line in f
                if line.startswith(("On", "waiting", "WaitLeftMouse"))]


def made(path):
    if not os.path.exists(path):
        return False
    with open(path, encoding="latin-1") as f:
        return "button made\n" in f.read()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    player, vxasm, vxpack, work = (os.path.abspath(a) for a in sys.argv[1:5])
    if not os.environ.get("DISPLAY"):
        print("needs an X server: run under xvfb-run", file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    chunk, applet = os.path.join(work, "main.vxb"), os.path.join(work, "buttons.vxa")
    subprocess.run([vxasm, os.path.join(HERE, "main.vxs"), chunk], check=True)
    subprocess.run([vxpack, "-c", chunk, "-o", applet, "-m", os.path.join(HERE, "manifest")],
                   check=True)

    debug = os.path.join(work, "debug.txt")
    process, window = start_player_window(player, applet, debug, work, TITLE)
    try:
        if window is None:
            return 1
        # Clicks made before the button exists would find nothing to press.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not made(debug):
            time.sleep(0.1)
        # Outside the button (100..179 x 50..89): no button handler.
        xdotool("mousemove", "--window", window, 20, 20)
        time.sleep(0.2)
        xdotool("click", 1)
        time.sleep(0.2)
        xdotool("mousemove", "--window", window, 140, 70)
        time.sleep(0.2)
        xdotool("click", 1)
        deadline = time.monotonic() + 10
        while "waiting" not in lines(debug) and time.monotonic() < deadline:
            time.sleep(0.1)
        if "waiting" not in lines(debug):
            print("the button's handlers never ran: %r" % lines(debug), file=sys.stderr)
            return 1
        time.sleep(0.3)
        before = cpu_seconds(process.pid)
        time.sleep(IDLE_SECONDS)
        used = cpu_seconds(process.pid) - before
        xdotool("click", 1)
        process.wait(timeout=20)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    seen = lines(debug)
    if seen != EXPECTED:
        print("the real window gave %r, not %r" % (seen, EXPECTED), file=sys.stderr)
        return 1
    share = used / IDLE_SECONDS
    # The whole player counts, its window thread's idle pumping too; a sanitizer build pays
    # more for each wake-up and gets a looser bound (a spinning wait takes a whole core).
    limit = float(os.environ.get("BUTTONS_CPU_LIMIT", "0.01"))
    print("WaitLeftMouse used %.2f %% of a core over %.0f s" % (share * 100, IDLE_SECONDS))
    if share >= limit:
        print("WaitLeftMouse is not sleeping: %.2f %% of a core" % (share * 100), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
