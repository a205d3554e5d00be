#!/usr/bin/env python3
"""The project's documents hold together: every link and picture in README.md, docs/*.md and
the folders' README files points at a file that is there (and an anchor at a heading of it),
and README.md stays a short page: under 250 lines, the two commands in its first 20 lines and a
map of where each feature lives.

    docs_links_test.py ROOT         # the tree's documents
    docs_links_test.py --self-test  # the checks on made-up documents
"""

import glob
import os
import re
import sys
import tempfile

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def anchors(path):
    """GitHub's heading anchors of a Markdown file."""
    out = set()
    with open(path, encoding="utf-8") as f:
        in_code = False
        for line in f:
            if line.startswith("```"):
                in_code = not in_code
            if in_code or not line.startswith("#"):
                continue
            text = line.lstrip("#").strip().lower()
            text = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
            out.add(text)
    return out


def broken_links(root, files):
    problems = []
    for doc in files:
        in_code = False
        with open(doc, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if line.startswith("```"):
                    in_code = not in_code
                if in_code:
                    continue
                for target in LINK.findall(line):
                    if re.match(r"^[a-z]+:", target):
                        continue  # outside addresses are not checked here
                    path, _, anchor = target.partition("#")
                    full = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
                    where = f"{os.path.relpath(doc, root)}:{number}: {target}"
                    if not os.path.exists(full):
                        problems.append(f"{where}: no such file")
                    elif anchor and full.endswith(".md") and anchor not in anchors(full):
                        problems.append(f"{where}: no such heading")
    return problems


def readme_shape(readme):
    with open(readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    problems = []
    if len(lines) >= 250:
        problems.append(f"README.md: {len(lines)} lines (keep it under 250; the rest goes to docs/)")
    head = "\n".join(lines[:20])
    for command in ("scripts/run", "scripts/test"):
        if command not in head:
            problems.append(f"README.md: `{command}` is not in the first 20 lines")
    if not any(re.match(r"^#+ Where things live", l) for l in lines):
        problems.append("README.md: no 'Where things live' map")
    return problems


def documents(root):
    files = [os.path.join(root, "README.md")]
    files += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    for pattern in ("resources/README.md", "game/*/README.md", "*/README.md"):
        files += sorted(glob.glob(os.path.join(root, pattern)))
    return sorted(set(f for f in files if os.path.isfile(f)))


def check(root):
    return broken_links(root, documents(root)) + readme_shape(os.path.join(root, "README.md"))


def self_test():
    cases = [
        # (what it shows, README text, files beside it, problems expected)
        ("a good page passes", "scripts/run\nscripts/test\n## Where things live\n![a](docs/a.png) [b](docs/b.md#part-two)\n",
         {"docs/a.png": "", "docs/b.md": "# B\n## Part two\n"}, 0),
        ("a missing picture fails", "scripts/run\nscripts/test\n## Where things live\n![a](docs/gone.png)\n", {}, 1),
        ("a missing heading fails", "scripts/run\nscripts/test\n## Where things live\n[b](docs/b.md#nowhere)\n",
         {"docs/b.md": "# B\n"}, 1),
        ("links in code blocks are not links", "scripts/run\nscripts/test\n## Where things live\n```\n[x](nowhere.md)\n```\n", {}, 0),
        ("a long README fails", "scripts/run\nscripts/test\n## Where things live\n" + "x\n" * 250, {}, 1),
        ("commands past line 20 fail", "\n" * 25 + "scripts/run\nscripts/test\n## Where things live\n", {}, 2),
        ("no feature map fails", "scripts/run\nscripts/test\n", {}, 1),
    ]
    failed = 0
    for what, readme, files, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "README.md"), "w") as f:
                f.write(readme)
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(tmp, name)), exist_ok=True)
                with open(os.path.join(tmp, name), "w") as f:
                    f.write(text)
            got = check(tmp)
            if len(got) != expected:
                failed += 1
                print(f"FAIL {what}: expected {expected} problems, got {got}")
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 1 if self_test() else 0
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
