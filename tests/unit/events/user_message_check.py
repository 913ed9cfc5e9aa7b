#!/usr/bin/env python3
"""User messages between two running players (headless): the receiver opens its port and
waits; the sender's message arrives with its command and arguments, spaces and all; a port
named by a prefix of the receiver's is not found."""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return [line.rstrip("\n") for line in f]


def main():
    player, vxasm, vxpack, work = (os.path.abspath(a) for a in sys.argv[1:5])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    manifest = os.path.join(work, "manifest")
    with open(manifest, "w") as f:
        f.write("version 5.2\n")
    applets = {}
    for name in ("receiver", "sender"):
        chunk, applet = os.path.join(work, name + ".vxb"), os.path.join(work, name + ".vxa")
        subprocess.run([vxasm, os.path.join(HERE, "user_message_applets", name + ".vxs"), chunk],
                       check=True)
        subprocess.run([vxpack, "-c", chunk, "-o", applet, "-m", manifest], check=True)
        applets[name] = applet
    environment = dict(os.environ, TEMBROVIA_HEADLESS="1")
    environment.pop("TEMBROVIA_INPUT", None)
    received = os.path.join(work, "receiver.txt")
    receiver = subprocess.Popen([player, "-DEBUGDEVICE", "::file" + received, applets["receiver"]],
                                env=environment, cwd=work, stdout=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while "listening" not in lines(received) and time.monotonic() < deadline:
            time.sleep(0.05)
        sent = os.path.join(work, "sender.txt")
        subprocess.run([player, "-DEBUGDEVICE", "::file" + sent, applets["sender"]],
                       env=environment, cwd=work, check=True, stdout=subprocess.DEVNULL, timeout=30)
        receiver.wait(timeout=20)
    finally:
        if receiver.poll() is None:
            receiver.kill()
            receiver.wait()
    got = lines(received)[-1:]
    want = ['Show 3 "two words" "it\'s here" "" 20']
    if got != want:
        print("the receiver printed %r, not %r" % (lines(received), want), file=sys.stderr)
        return 1
    said = lines(sent)[-2:]
    if said != ["sent 0", "prefix port 1275"]:
        print("the sender printed %r" % lines(sent), file=sys.stderr)
        return 1
    print("message received: " + got[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
