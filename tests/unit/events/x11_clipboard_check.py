#!/usr/bin/env python3
"""Clipboard changes and the drop target on a real X server.

Run under xvfb-run: plays the applet of x11_clipboard/, whose display takes dropped files and
watches the clipboard. Its window must carry XdndAware (what drag sources look for) while the
"OnDropFile" handler is installed; another X client taking the CLIPBOARD selection must reach
"ClipboardChange" (through XFixes, as every copy in another program does); once the handler
is removed the window must refuse drops (no XdndAware). A second copy reaches the handler
again; the close request ends the run."""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache folder in the source tree
from x11_events_check import pack_applet, send_close_request, window_id  # noqa: E402

TITLE = "tembrovia-x11-clipboard"


def has_xdnd_aware(window):
    out = subprocess.run(["xprop", "-id", str(window), "XdndAware"], capture_output=True, text=True)
    return "XdndAware(ATOM)" in out.stdout


class Copier:
    """Another X client that takes the CLIPBOARD selection, as a program does on a copy."""

    def __init__(self):
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                           ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        root = x11.XDefaultRootWindow(self.display)
        self.window = x11.XCreateSimpleWindow(self.display, root, 0, 0, 1, 1, 0, 0, 0)
        self.clipboard = x11.XInternAtom(self.display, b"CLIPBOARD", 0)

    def copy(self):
        self.x11.XSetSelectionOwner(self.display, self.clipboard, self.window, 0)  # CurrentTime
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return [line.rstrip("\n") for line in f]


def wait_for(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def main():
    player, vxasm, vxpack, work = (os.path.abspath(a) for a in sys.argv[1:5])
    if not os.environ.get("DISPLAY"):
        print("needs an X server: run under xvfb-run", file=sys.stderr)
        return 1
    applet = pack_applet(vxasm, vxpack, "x11_clipboard", work, "clipboard.vxa")
    debug = os.path.join(work, "debug.txt")
    env = {k: v for k, v in os.environ.items() if k not in ("TEMBROVIA_HEADLESS", "TEMBROVIA_INPUT")}
    process = subprocess.Popen([player, "-DEBUGDEVICE", "::file" + debug, applet], env=env,
                               cwd=work, stdout=subprocess.DEVNULL)
    copier = Copier()
    problem = None
    try:
        window = None
        if wait_for(lambda: window_id(TITLE) is not None, 60):
            window = window_id(TITLE)
        if window is None:
            problem = "the player's window never appeared"
        elif not wait_for(lambda: "handlers installed" in lines(debug)):
            problem = "the script never installed its handlers"
        elif not wait_for(lambda: has_xdnd_aware(window)):
            problem = "with an OnDropFile handler the window does not take drops (no XdndAware)"
        else:
            copier.copy()
            if not wait_for(lambda: "ClipboardChange 1 1" in lines(debug)):
                problem = "a copy in another client did not reach ClipboardChange"
            elif not wait_for(lambda: "drops off" in lines(debug)) or \
                    not wait_for(lambda: not has_xdnd_aware(window)):
                problem = "without an OnDropFile handler the window still takes drops"
            else:
                copier.copy()
                if not wait_for(lambda: "ClipboardChange 1 2" in lines(debug)):
                    problem = "a second copy did not reach ClipboardChange"
                send_close_request(window)
                process.wait(timeout=20)
    finally:
        copier.close()
        if process.poll() is None:
            process.kill()
            process.wait()
    if problem:
        print(problem + "\ndebug output:\n" + "\n".join(lines(debug)), file=sys.stderr)
        return 1
    handled = [line for line in lines(debug) if line.startswith(("Clipboard", "OnDrop"))]
    if handled != ["ClipboardChange 1 1", "ClipboardChange 1 2"]:
        print("the handlers got %r" % handled, file=sys.stderr)
        return 1
    print("clipboard changes and the drop target on X: " + ", ".join(handled))
    return 0


if __name__ == "__main__":
    sys.exit(main())
