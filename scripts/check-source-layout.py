#!/usr/bin/env python3
"""Checks the product folders' layout: each holds at most 24 C++ files, and inside each the
includes run one way, with no loop. A header and its sources (NAME.cpp, NAME_posix.cpp,
NAME_windows.cpp) count as one unit, so that a loop through a header and its source counts too.

    check-source-layout.py [REPOSITORY]"""

import os
import re
import sys

FOLDERS = ("metadata", "exiftool", "app", "cli")
MOST_FILES = 24
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([A-Za-z0-9_]+)\.h"', re.MULTILINE)


def unit(file_name):
    return re.sub(r"(_posix|_windows)?\.(h|cpp)$", "", file_name)


def loop_in(edges):
    """A list of units that include each other round, or None."""
    done, path = set(), []

    def visit(node):
        if node in path:
            return path[path.index(node):] + [node]
        if node in done:
            return None
        path.append(node)
        for target in sorted(edges.get(node, ())):
            found = visit(target)
            if found:
                return found
        path.pop()
        done.add(node)
        return None

    return next((found for node in sorted(edges) if (found := visit(node))), None)


def main():
    repository = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    for folder in FOLDERS:
        files = sorted(name for name in os.listdir(os.path.join(repository, folder)) if name.endswith((".h", ".cpp")))
        if len(files) > MOST_FILES:
            problems.append(f"{folder}/ holds {len(files)} C++ files, more than {MOST_FILES}")
        edges = {}
        for name in files:
            with open(os.path.join(repository, folder, name), encoding="utf-8") as source:
                for included_folder, included in INCLUDE.findall(source.read()):
                    if included_folder == folder and included != unit(name):
                        edges.setdefault(unit(name), set()).add(included)
        if loop := loop_in(edges):
            problems.append(f"{folder}/: the includes run round: " + " -> ".join(loop))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
