#!/usr/bin/env python3
"""TEMBROVIA_INPUT at the player's start: a good file lets the script run, a malformed line
stops the run before the script starts, with a message naming the line."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    player, vxasm, vxpack, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(work, "main.vxs")
    with open(source, "w") as f:
        f.write('.function main\n  .line 1\n        call DebugPrint, "script ran"\n        return\n.end\n')
    chunk, applet = os.path.join(work, "main.vxb"), os.path.join(work, "input.vxa")
    subprocess.run([vxasm, source, chunk], check=True)
    subprocess.run([vxpack, "-c", chunk, "-o", applet], check=True)

    cases = [
        ("# scripted input\n0 move 10 20\n15 down left\n20 up left\n", "script ran\n"),
        ("0 move 10 20\n15 down sideways\n", 'TEMBROVIA_INPUT line 2: bad button "sideways" (left, right or middle)\n'),
        (None, 'TEMBROVIA_INPUT: cannot read "%s"\n' % os.path.join(work, "missing.txt")),
    ]
    failed = False
    for text, expected in cases:
        path = os.path.join(work, "missing.txt")
        if text is not None:
            path = os.path.join(work, "input.txt")
            with open(path, "w") as f:
                f.write(text)
        env = dict(os.environ, TEMBROVIA_HEADLESS="1", TEMBROVIA_INPUT=path)
        run = subprocess.run([player, "-QUIET", applet], env=env, cwd=work, capture_output=True,
                             text=True, timeout=60)
        if run.stdout != expected or run.returncode != 0:
            print("with %r: got %r (status %d), expected %r" % (text, run.stdout, run.returncode, expected),
                  file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
