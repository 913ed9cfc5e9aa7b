#!/usr/bin/env python3
"""A player whose X server goes away ends by itself: it starts its own Xvfb, plays the applet
of x11_applet/ (a window and a long wait), kills the server once the window is up, and expects
the player to end soon with a word on its debug channel. Whatever it started, it ends."""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    player, vxasm, vxpack, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    chunk, applet = os.path.join(work, "main.vxb"), os.path.join(work, "lost.vxa")
    subprocess.run([vxasm, os.path.join(HERE, "x11_applet", "main.vxs"), chunk], check=True)
    subprocess.run([vxpack, "-c", chunk, "-o", applet, "-m",
                    os.path.join(HERE, "x11_applet", "manifest")], check=True)

    # The server picks a free display number and writes it to the pipe.
    read_end, write_end = os.pipe()
    # -noreset: the checks below connect and leave; a server that resets each time its last
    # client leaves would keep dropping the player's first connection.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                               "800x600x24"],
                              pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    player_process = None
    try:
        # The read end stays open while the server runs: it writes more than once.
        number = os.read(read_end, 32).decode().strip()
        if not number:
            print("Xvfb did not start", file=sys.stderr)
            return 1
        display = ":" + number
        env = {k: v for k, v in os.environ.items() if k not in ("TEMBROVIA_HEADLESS", "WAYLAND_DISPLAY")}
        env["DISPLAY"] = display
        player_process = subprocess.Popen([player, "-QUIET", applet], env=env, cwd=work,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            info = subprocess.run(["xwininfo", "-display", display, "-name", "tembrovia-x11-applet"],
                                  capture_output=True, text=True)
            # Mapped, not merely made: the player watches its connection before it shows a
            # window, so a server killed from then on is one it has to notice.
            if info.returncode == 0 and "IsViewable" in info.stdout:
                break
            time.sleep(0.1)
        else:
            print("the player's window never appeared", file=sys.stderr)
            return 1
        server.terminate()
        server.wait(timeout=30)
        try:
            output, _ = player_process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            print("the player still runs 10 seconds after its display server went away",
                  file=sys.stderr)
            return 1
        if "The display server went away: the run ends." not in output:
            print("the player ended without saying why: %r" % output, file=sys.stderr)
            return 1
        if player_process.returncode != 0:
            print("the player ended with status %d" % player_process.returncode, file=sys.stderr)
            return 1
    finally:
        for process in (player_process, server):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        os.close(read_end)
    print("the player ended when its display server went away")
    return 0


if __name__ == "__main__":
    sys.exit(main())
