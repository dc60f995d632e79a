#!/usr/bin/env python3
"""The layer check on two fixture trees: one whose includes follow the table,
one with a lower layer that includes an upper one."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
check = os.path.join(here, "..", "..", "scripts", "layers")
rules = os.path.join(here, "rules.md")


def run(tree):
    return subprocess.run([sys.executable, check, "--root", os.path.join(here, tree), "--rules",
                           rules], capture_output=True, text=True)


cases = []
allowed = run("allowed")
cases.append(("allowed tree passes", allowed.returncode == 0, allowed))
forbidden = run("forbidden")
cases.append(("forbidden tree fails", forbidden.returncode == 1, forbidden))
cases.append(("the fault names the file and line",
              "low/upward.h:4: low/ may not include high/top.h" in forbidden.stdout, forbidden))
cases.append(("only the fault is reported", forbidden.stdout.count("\n") == 1, forbidden))

failed = 0
for name, ok, result in cases:
    print(("ok   " if ok else "FAIL ") + name)
    if not ok:
        failed += 1
        print(result.stdout + result.stderr)
print(f"{len(cases) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
