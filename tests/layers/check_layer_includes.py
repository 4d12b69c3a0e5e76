#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

Usage: check_layer_includes.py SOURCE_DIR FOLDER=LOWER,LOWER... ...

Each rule names a folder and every folder below it (the top CMakeLists.txt
writes them from its layer table). A file of FOLDER, at any depth, may
include headers of FOLDER and of the folders below it. An include whose
first part names any other folder of SOURCE_DIR (a higher layer, tests/,
bench/) breaks the rule, and so does one that climbs out with "..".
Headers from elsewhere (the system, GoogleTest) are not looked at.
Exit status: 0 when every include keeps to the layers, 1 when one does not,
2 when the rules cannot be applied.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc')


def parse_rules(arguments):
    rules = {}
    for argument in arguments:
        folder, sep, lower = argument.partition('=')
        if not sep or not folder:
            raise ValueError(f'not a rule: {argument!r}')
        rules[folder] = {name for name in lower.split(',') if name}
    return rules


def source_files(top):
    for directory, _, names in sorted(os.walk(top)):
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.join(directory, name)


def verdict(header, quoted, allowed, root_folders):
    """Why header breaks the rule, or None when it keeps it."""
    parts = header.split('/')
    if quoted and ('..' in parts or header.startswith('/')):
        return 'climbs out of its folder'
    if len(parts) > 1 and parts[0] in root_folders and parts[0] not in allowed:
        return f'is a header of {parts[0]}/, which is not below this folder'
    return None


def check(root, rules):
    root_folders = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}
    faults = []
    for folder, lower in rules.items():
        top = os.path.join(root, folder)
        files = list(source_files(top))
        if not files:
            raise ValueError(f'{folder}/ holds no source file')
        allowed = lower | {folder}
        for path in files:
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    why = verdict(match.group(2), match.group(1) == '"', allowed, root_folders)
                    if why:
                        where = os.path.relpath(path, root)
                        faults.append(f'{where}:{number}: {match.group(2)} {why}')
    return faults


def main(arguments):
    if len(arguments) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        rules = parse_rules(arguments[1:])
        faults = check(arguments[0], rules)
    except (ValueError, OSError) as error:
        print(f'check_layer_includes: {error}', file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include(s) run against the layers; see docs/design.md', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
