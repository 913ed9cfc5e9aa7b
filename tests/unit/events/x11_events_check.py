#!/usr/bin/env python3
"""Real input on a real X server reaches the handlers, and a recorded session replays headless.

Run under xvfb-run: packs the applet of x11_events/, plays it on the X server with
TEMBROVIA_RECORD, drives its window with xdotool (a click, a key) and sends the close request
a window manager's close button sends (WM_DELETE_WINDOW), then plays the recording headless
with TEMBROVIA_INPUT. Both runs must call the same handlers in the same order with the same
coordinates, and those must be the ones xdotool gave."""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "tembrovia-x11-events"
EXPECTED = ["OnMouseDown 40 30", "OnMouseUp 40 30", "OnKeyDown q", "CloseWindow"]


def window_id(title):
    """The id of the window with this title once it is shown (the player makes its windows
    hidden and shows them when ready), else None."""
    info = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True)
    if "IsViewable" not in info.stdout:
        return None
    for line in info.stdout.splitlines():
        if "Window id:" in line:
            return int(line.split("Window id:")[1].split()[0], 16)
    return None


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def send_close_request(window):
    """What a window manager's close button does: WM_PROTOCOLS with WM_DELETE_WINDOW."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def handler_lines(path):
    with open(path, encoding="latin-1") as f:
        return [line.rstrip("\n") for line in f if line.startswith(("On", "Close"))]


def pack_applet(vxasm, vxpack, case, work, name):
    """Assembles and packs the applet of the folder `case` beside this file into a fresh `work`
    folder; returns the applet's path."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    chunk, applet = os.path.join(work, "main.vxb"), os.path.join(work, name)
    subprocess.run([vxasm, os.path.join(HERE, case, "main.vxs"), chunk], check=True)
    subprocess.run([vxpack, "-c", chunk, "-o", applet, "-m", os.path.join(HERE, case, "manifest")],
                   check=True)
    return applet


def xdotool(*arguments):
    # A bounded wait: a command that hangs (a focus that never comes) fails the test.
    subprocess.run(["xdotool"] + [str(a) for a in arguments], check=True, timeout=30)


def start_player_window(player, applet, debug, work, title, extra_env=None):
    """Starts the player on the real X server (headless and scripted input switched off) and
    waits up to 60 s for its window, then focuses it. Returns (process, window); window is
    None when it never appeared (the caller kills the process)."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("TEMBROVIA_HEADLESS", "TEMBROVIA_INPUT")}
    environment.update(extra_env or {})
    process = subprocess.Popen([player, "-DEBUGDEVICE", "::file" + debug, applet],
                               env=environment, cwd=work, stdout=subprocess.DEVNULL)
    window = None
    deadline = time.monotonic() + 60
    while window is None and time.monotonic() < deadline:
        time.sleep(0.1)
        window = window_id(title)
    if window is None:
        print("the player's window never appeared", file=sys.stderr)
        return process, None
    time.sleep(0.5)
    xdotool("windowfocus", "--sync", window)
    return process, window


def main():
    player, vxasm, vxpack, work = (os.path.abspath(a) for a in sys.argv[1:5])
    if not os.environ.get("DISPLAY"):
        print("needs an X server: run under xvfb-run", file=sys.stderr)
        return 1
    applet = pack_applet(vxasm, vxpack, "x11_events", work, "events.vxa")

    record = os.path.join(work, "recorded.txt")
    real_debug = os.path.join(work, "real.txt")
    process, window = start_player_window(player, applet, real_debug, work, TITLE,
                                          {"TEMBROVIA_RECORD": record})
    try:
        if window is None:
            return 1
        xdotool("mousemove", "--window", window, 40, 30)
        time.sleep(0.2)
        xdotool("click", 1)
        time.sleep(0.2)
        xdotool("key", "q")
        time.sleep(0.3)
        send_close_request(window)
        process.wait(timeout=20)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    seen = handler_lines(real_debug)
    if seen != EXPECTED:
        print("the real window's handlers got %r, not %r" % (seen, EXPECTED), file=sys.stderr)
        return 1

    replay_debug = os.path.join(work, "replay.txt")
    headless = dict(os.environ, TEMBROVIA_HEADLESS="1", TEMBROVIA_INPUT=record)
    subprocess.run([player, "-DEBUGDEVICE", "::file" + replay_debug, applet], env=headless,
                   cwd=work, check=True, stdout=subprocess.DEVNULL, timeout=60)
    replayed = handler_lines(replay_debug)
    if replayed != seen:
        with open(record, encoding="latin-1") as f:
            recorded = f.read()
        print("the headless replay got %r, the real run %r\nrecorded:\n%s" %
              (replayed, seen, recorded), file=sys.stderr)
        return 1
    print("real input and its headless replay: " + ", ".join(seen))
    return 0


if __name__ == "__main__":
    sys.exit(main())
