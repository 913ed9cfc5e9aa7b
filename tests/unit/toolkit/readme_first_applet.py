#!/usr/bin/env python3
"""Follows the README's "Your first applet": its hello.vxs, assembled, packed and played as
the README says, must print what the README promises.

Usage: readme_first_applet.py <source-dir> <vxasm> <vxpack> <tembrovia> <work-dir>
"""
import os
import re
import subprocess
import sys


def main():
    source, vxasm, vxpack, player, work = sys.argv[1:6]
    readme = open(os.path.join(source, 'README.md'), encoding='utf-8').read()
    section = readme.split('## Your first applet', 1)[1].split('\n## ', 1)[0]
    blocks = re.findall(r'```\n(.*?)```', section, re.S)
    program = next(b for b in blocks if b.startswith('; hello.vxs'))
    promised = re.findall(r'It prints `([^`]*)` and `([^`]*)`', section)
    if not promised:
        print('README: the section no longer says what the applet prints')
        return 1
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, 'hello.vxs'), 'w', encoding='utf-8') as out:
        out.write(program)
    log = os.path.join(work, 'log.txt')
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, TEMBROVIA_HEADLESS='1')
    steps = [[vxasm, 'hello.vxs', 'hello.vxb'],
             [vxpack, '-c', 'hello.vxb', '-o', 'hello.vxa'],
             [player, 'hello.vxa', '-QUIET', '-DEBUGDEVICE', '::file' + log]]
    for step in steps:
        done = subprocess.run(step, cwd=work, env=env, capture_output=True, text=True, timeout=60)
        if done.returncode != 0 or 'warning' in done.stderr:
            print(' '.join(step), 'failed:', done.stdout, done.stderr)
            return 1
    printed = open(log, encoding='latin-1').read().splitlines()
    expected = list(promised[0])
    if printed[:2] != expected:
        print('the README promises', expected, 'but the applet printed', printed)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
