#!/usr/bin/env python3
"""The player's window on a real X server shows exactly the pixels of its headless snapshot.

Run under xvfb-run: packs the applet of x11_applet/, plays it headless with TEMBROVIA_SNAPSHOT,
then plays it on the X server, reads the window back with ImageMagick's import until it
matches (the server draws a moment later), checks the window's size hints, and ends the
player it started."""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "tembrovia-x11-applet"


def ppm(command):
    """Raw PPM bytes from a shell command, through netpbm so that headers compare."""
    produced = subprocess.run(command, shell=True, capture_output=True)
    if produced.returncode != 0 or not produced.stdout:
        return None
    return subprocess.run(["ppmtoppm"], input=produced.stdout, capture_output=True).stdout


def window_id(title):
    info = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True)
    for line in info.stdout.splitlines():
        if "Window id:" in line:
            return line.split("Window id:")[1].split()[0]
    return None


def main():
    player, vxasm, vxpack, work = sys.argv[1:5]
    if not os.environ.get("DISPLAY"):
        print("needs an X server: run under xvfb-run", file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    chunk, applet = os.path.join(work, "main.vxb"), os.path.join(work, "x11.vxa")
    subprocess.run([vxasm, os.path.join(HERE, "x11_applet", "main.vxs"), chunk], check=True)
    subprocess.run([vxpack, "-c", chunk, "-o", applet, "-m",
                    os.path.join(HERE, "x11_applet", "manifest")], check=True)

    snapshot = os.path.join(work, "headless.png")
    headless = dict(os.environ, TEMBROVIA_HEADLESS="1", TEMBROVIA_SNAPSHOT=snapshot)
    subprocess.run([player, "-QUIET", applet], env=headless, cwd=work, check=True,
                   stdout=subprocess.DEVNULL, timeout=60)
    expected = ppm("pngtopnm " + snapshot)
    if expected is None or not expected.startswith(b"P6\n320 200\n255\n"):
        print("no headless snapshot of 320 x 200", file=sys.stderr)
        return 1

    real = {k: v for k, v in os.environ.items() if k not in ("TEMBROVIA_HEADLESS", "TEMBROVIA_SNAPSHOT")}
    process = subprocess.Popen([player, "-QUIET", applet], env=real, cwd=work,
                               stdout=subprocess.DEVNULL)
    try:
        grabbed, ident = None, None
        # Generous: a loaded machine may take long to start the player; a match ends it early.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and grabbed != expected:
            time.sleep(0.1)
            ident = ident or window_id(TITLE)
            if ident:
                grabbed = ppm("import -window %s -depth 8 ppm:- 2>/dev/null" % ident)
        if ident is None:
            print("the player's window never appeared", file=sys.stderr)
            return 1
        if grabbed != expected:
            header = grabbed.split(b"\n", 3)[:3] if grabbed else None
            print("the window shows other pixels than the snapshot (%r)" % (header,), file=sys.stderr)
            return 1
        hints = subprocess.run(["xprop", "-id", ident, "WM_NORMAL_HINTS"], capture_output=True,
                               text=True).stdout
        if "minimum size: 320 by 200" not in hints or "maximum size: 320 by 200" not in hints:
            print("a window that is not sizeable should have a fixed size:\n" + hints, file=sys.stderr)
            return 1
    finally:
        process.terminate()
        process.wait(timeout=30)
    print("the X window shows the headless snapshot's 320 x 200 pixels")
    return 0


if __name__ == "__main__":
    sys.exit(main())
