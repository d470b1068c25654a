#!/usr/bin/env python3
"""Joins the mutation tester's reports of several test binaries: a mutant counts as killed when
any binary that contains it fails, crashes or times out with it. Prints the score and the
surviving mutants with file, line and column, sorted by place.

usage: score.py ROOT REPORT.sqlite...
"""
import os
import sqlite3
import sys

PASSED, NOT_COVERED = 2, 8

def source_line(root, path, line):
    try:
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                if number == line:
                    return text.strip()
    except OSError:
        pass
    return ""

def main():
    root = os.path.realpath(sys.argv[1])
    mutants = {}  # id -> (place, mutator, killed)
    for path in sys.argv[2:]:
        db = sqlite3.connect(path)
        for mid, mutator, filename, directory, line, col, status in db.execute(
                "select mutant_id, mutator, filename, directory, line_number, column_number, status from mutant"):
            full = os.path.realpath(os.path.join(directory or "", filename))
            place = (os.path.relpath(full, root), line, col)
            killed = status not in (PASSED, NOT_COVERED)
            old = mutants.get(mid)
            mutants[mid] = (place, mutator, killed or (old is not None and old[2]))
        db.close()

    by_file = {}
    for place, _, killed in mutants.values():
        total, dead = by_file.get(place[0], (0, 0))
        by_file[place[0]] = (total + 1, dead + (1 if killed else 0))

    survivors = sorted((place, mutator) for place, mutator, killed in mutants.values() if not killed)
    print("Surviving mutants:")
    for (path, line, col), mutator in survivors:
        print(f"  {path}:{line}:{col}: {mutator}: {source_line(root, path, line)}")
    print()
    for path in sorted(by_file):
        total, dead = by_file[path]
        print(f"  {path}: {dead}/{total} killed")
    total = len(mutants)
    dead = total - len(survivors)
    score = 100.0 * dead / total if total else 0.0
    print(f"Mutation score: {score:.1f}% ({dead} of {total} mutants killed, {len(survivors)} survived)")

if __name__ == "__main__":
    main()
