#!/usr/bin/env python3
"""Checks that includes in src/ and tools/ point down the layer table of DESIGN.md.

Usage: check_layers.py [source-dir]

It also checks the library-folder convention: every folder of src/lib but core is one of the
21 libraries (named as the library: the k<Name>Library of lib/core/library_table.h in lower
case) and holds its library_table.cpp.

The table is the one under "## Layers the build checks" with the columns
| layer | folders | may include |. A file belongs to the layer of the most specific folder
pattern that matches its path (relative to src/, or "tools" for tools/); an include written
from src/ ("gfx/bitmap/pixel_buffer.h") belongs to the layer of the file it names. Every
include must stay in the file's own layer folder or name a layer of its row, and the
folders must not include each other in a circle. Exits 1 and lists every offence.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc', '.def')


def read_table(design_path):
    text = open(design_path, encoding='utf-8').read()
    section = text.split('## Layers the build checks', 1)
    if len(section) < 2:
        sys.exit(f'{design_path}: no section "## Layers the build checks"')
    rows = []
    for line in section[1].splitlines():
        if line.startswith('## '):
            break
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if len(cells) != 3 or cells[0] in ('layer', '') or set(cells[0]) <= set('-'):
            continue
        rows.append((cells[0], cells[1].split(), cells[2].split()))
    if not rows:
        sys.exit(f'{design_path}: the layer table has no rows')
    names = {name for name, _, _ in rows}
    for name, _, allowed in rows:
        for other in allowed:
            if other not in names:
                sys.exit(f'{design_path}: layer "{name}" may include unknown layer "{other}"')
    return rows


class Layers:
    def __init__(self, rows):
        self.allowed = {name: set(allowed) | {name} for name, _, allowed in rows}
        # Most specific first: more segments, then fewer wildcards.
        patterns = [(p.split('/'), name) for name, folders, _ in rows for p in folders]
        patterns.sort(key=lambda item: (-len(item[0]), item[0].count('*')))
        self.patterns = patterns

    def folder_of(self, path):
        """(layer, folder) of a path relative to src/ (or starting with tools/), or None."""
        parts = path.split('/')[:-1]
        for segments, name in self.patterns:
            if len(parts) < len(segments):
                continue
            if all(s == '*' or s == p for s, p in zip(segments, parts)):
                return name, '/'.join(parts[:len(segments)])
        return None


def source_files(root, sub):
    base = os.path.join(root, sub)
    for directory, _, files in os.walk(base):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(directory, name)


def find_cycles(edges):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return result


def library_folder_problems(root):
    lib = os.path.join(root, 'src', 'lib')
    header = open(os.path.join(lib, 'core', 'library_table.h'), encoding='utf-8').read()
    names = {n.lower() for n in re.findall(r'extern const LibraryTable k(\w+)Library;', header)}
    problems = []
    for folder in sorted(os.listdir(lib)):
        if folder == 'core' or not os.path.isdir(os.path.join(lib, folder)):
            continue
        if folder not in names:
            problems.append(f'lib/{folder}: no library of that name (a library folder is named '
                            'as its library, see DESIGN.md "A library folder")')
        elif not os.path.isfile(os.path.join(lib, folder, 'library_table.cpp')):
            problems.append(f'lib/{folder}: its command table library_table.cpp is missing')
    return problems


def check(root):
    layers = Layers(read_table(os.path.join(root, 'DESIGN.md')))
    src = os.path.join(root, 'src')
    problems = []
    edges = {}
    files = [(f, os.path.relpath(f, src)) for f in source_files(root, 'src')]
    files += [(f, os.path.relpath(f, root)) for f in source_files(root, 'tools')]
    for path, rel in files:
        own = layers.folder_of(rel)
        if own is None:
            problems.append(f'{rel}: its folder is in no row of the layer table in DESIGN.md')
            continue
        layer, folder = own
        text = open(path, encoding='utf-8', errors='replace').read()
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            line = text.count('\n', 0, match.start()) + 1
            if not os.path.isfile(os.path.join(src, name)):
                continue  # a file beside the includer, or a tool's own folder
            target = layers.folder_of(name)
            if target is None:
                problems.append(f'{rel}:{line}: includes "{name}", whose folder has no layer')
                continue
            target_layer, target_folder = target
            if target_folder == folder:
                continue
            if target_layer not in layers.allowed[layer]:
                problems.append(f'{rel}:{line}: {folder} ({layer}) may not include "{name}" '
                                f'({target_folder}, layer {target_layer})')
                continue
            # A layer and the one it picks (platform and its backends) may meet both ways.
            if target_layer == layer or layer not in layers.allowed[target_layer]:
                edges.setdefault(folder, set()).add(target_folder)
    for cycle in find_cycles(edges):
        problems.append('include cycle between folders: ' + ' <-> '.join(cycle))
    return problems + library_folder_problems(root)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), '..'))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} problem(s) against the layer table and the library folders of '
              'DESIGN.md')
        return 1
    print('includes follow the layer table of DESIGN.md; the library folders are libraries')
    return 0


if __name__ == '__main__':
    sys.exit(main())
