#!/usr/bin/env python3
"""The README's benchmark tables against the bench programs: a table headed `<program>` must
have one row name (its first cell's first `code` span) for each benchmark the program lists,
in the program's order, and no other; each program given must have its table.

    bench_tables_test.py README.md build/bench/engine_bench build/bench/ui_bench ...
"""

import os
import re
import subprocess
import sys


def readme_tables(text):
    """{program: [row names in order, each once]} for tables headed `| `x_bench` |`."""
    tables, current = {}, None
    for line in text.splitlines():
        if not line.startswith("|"):
            current = None
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        head = re.fullmatch(r"`(\w+_bench)`", cells[0])
        if current is None and head:
            current = tables.setdefault(head.group(1), [])
            continue
        if current is None or set(cells[0]) <= set("-: "):
            continue
        name = re.match(r"`([^`]+)`", cells[0])
        if name and name.group(1) not in current:
            current.append(name.group(1))
    return tables


def listed(binary):
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    out = subprocess.run([binary, "--benchmark_list_tests=true"], check=True,
                         capture_output=True, text=True, env=env, timeout=120).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def main(argv):
    with open(argv[1], encoding="utf-8") as f:
        tables = readme_tables(f.read())
    failures = []
    programs = set()
    for binary in argv[2:]:
        program = os.path.basename(binary)
        programs.add(program)
        names = listed(binary)
        rows = tables.get(program)
        if rows is None:
            failures.append(f"{program}: no README table (scripts/bench --markdown prints it)")
            continue
        missing = [n for n in names if n not in rows]
        extra = [n for n in rows if n not in names]
        if missing:
            failures.append(f"{program}: benchmarks without a README row: {missing}")
        if extra:
            failures.append(f"{program}: README rows no benchmark has: {extra}")
        if not missing and not extra and rows != names:
            failures.append(f"{program}: README rows out of the program's order: {rows}")
    for program in sorted(set(tables) - programs):
        failures.append(f"{program}: a README table for a program that does not exist")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
