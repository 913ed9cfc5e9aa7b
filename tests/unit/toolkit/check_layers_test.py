#!/usr/bin/env python3
"""The layer check on small trees made from DESIGN.md's real table: every planted include
that goes up, into a backend or round in a circle is reported, and allowed ones are not.

Usage: check_layers_test.py <source-dir>
"""
import os
import shutil
import subprocess
import sys
import tempfile

# Files every tree has: one header per folder that the cases include.
BASE = {
    'src/common/a.h': '',
    'src/vm/v.h': '#include "common/a.h"\n',
    'src/platform/clock.h': '',
    'src/platform/clock.cpp': '#include "platform/headless/virtual_clock.h"\n',
    'src/platform/headless/virtual_clock.h': '#include "platform/clock.h"\n',
    'src/lib/core/library_table.h': ('extern const LibraryTable kStringLibrary;\n'
                                     'extern const LibraryTable kSystemLibrary;\n'),
    'src/lib/core/arguments.h': '#include "vm/v.h"\n',
    'src/lib/string/library_table.cpp': '#include "lib/core/arguments.h"\n',
    'src/lib/string/engine/search.h': '#include "common/a.h"\n',
    'src/lib/system/library_table.cpp': ('#include "lib/string/engine/search.h"\n'
                                         '#include "lib/string/library_table.cpp"\n'),
    'src/gfx/bitmap.h': '#include "platform/clock.h"\n',
    'src/app/run.cpp': ('#include "platform/headless/virtual_clock.h"\n'
                        '#include "lib/system/library_table.cpp"\n'),
    'tools/asm/asm.cpp': '#include "app/run.cpp"\n#include "asm/local.h"\n',
}

# (file, its text, the text of the report line it must cause or None when allowed)
CASES = [
    ('src/common/b.cpp', '#include "vm/v.h"\n', 'common (common) may not include "vm/v.h"'),
    ('src/vm/w.cpp', '#include "lib/core/arguments.h"\n', 'may not include "lib/core/arguments.h"'),
    ('src/lib/string/engine/edit.cpp', '#include "lib/core/arguments.h"\n',
     'lib/string/engine (engines) may not include "lib/core/arguments.h"'),
    ('src/gfx/blit.cpp', '#include "vm/v.h"\n', 'gfx (engines) may not include "vm/v.h"'),
    ('src/gfx/blit.cpp', '#include "lib/string/library_table.cpp"\n', 'gfx (engines) may not include'),
    ('src/gfx/window.cpp', '#include "platform/headless/virtual_clock.h"\n',
     'may not include "platform/headless/virtual_clock.h"'),
    ('src/lib/string/x_commands.cpp', '#include "app/run.cpp"\n', 'may not include "app/run.cpp"'),
    ('src/lib/string/y_commands.cpp', '#include "lib/system/library_table.cpp"\n',
     'include cycle between folders: lib/string <-> lib/system'),
    ('src/media/thing.cpp', '#include "common/a.h"\n', 'media/thing.cpp: its folder is in no row'),
    ('src/lib/table/x_commands.cpp', '#include "lib/core/arguments.h"\n', 'lib/table: no library of that name'),
    # Allowed: down the table, between engines, a library using an engine, gfx on platform.
    ('src/lib/string/z_commands.cpp', '#include "gfx/bitmap.h"\n', None),
    ('src/gfx/draw.cpp', '#include "lib/string/engine/search.h"\n', None),
    ('src/lib/system/w_commands.cpp', '#include "lib/string/engine/search.h"\n', None),
]


def run_check(source, tree):
    return subprocess.run([sys.executable, os.path.join(source, 'scripts', 'check_layers.py'), tree],
                          capture_output=True, text=True)


def make_tree(source, extra):
    tree = tempfile.mkdtemp(prefix='layers_')
    shutil.copy(os.path.join(source, 'DESIGN.md'), tree)
    for path, text in list(BASE.items()) + extra:
        full = os.path.join(tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as out:
            out.write(text)
    return tree


def main():
    source = sys.argv[1]
    failures = 0
    tree = make_tree(source, [])
    done = run_check(source, tree)
    shutil.rmtree(tree)
    if done.returncode != 0:
        print('the base tree should pass:', done.stdout)
        failures += 1
    for path, text, report in CASES:
        tree = make_tree(source, [(path, text)])
        done = run_check(source, tree)
        shutil.rmtree(tree)
        if report is None and done.returncode != 0:
            print(f'{path} with {text!r} should be allowed:', done.stdout)
            failures += 1
        elif report is not None and (done.returncode != 1 or report not in done.stdout):
            print(f'{path} with {text!r} should report {report!r}:', done.stdout)
            failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
