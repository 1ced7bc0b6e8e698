#!/usr/bin/env python3
"""Runs the feature graph check on one fixture and compares what it says with the fixture's own.

    feature_graph_fixture.py CHECK FIXTURE_DIR

The fixture holds a src/ tree, its feature_graph.json, expected.txt (the check's whole output) and,
where the graph table is checked too, doc.md. The check is to fail exactly when expected.txt names
a fault, that is when its last line is not the passing summary.
"""

import os
import subprocess
import sys


def main():
    check, fixture = sys.argv[1], sys.argv[2]
    command = [sys.executable, check, os.path.join(fixture, "src"),
               os.path.join(fixture, "feature_graph.json")]
    doc = os.path.join(fixture, "doc.md")
    if os.path.isfile(doc):
        command += ["--table", doc]
    run = subprocess.run(command, capture_output=True, text=True)
    output = run.stdout.replace(fixture + os.sep, "")
    with open(os.path.join(fixture, "expected.txt"), encoding="utf-8") as handle:
        expected = handle.read()
    should_pass = expected.splitlines()[-1].startswith("feature graph:")
    faults = []
    if output != expected:
        faults.append("the check said:\n%s\ninstead of:\n%s" % (output + run.stderr, expected))
    if (run.returncode == 0) != should_pass:
        faults.append("the check exited %d, expected to %s" % (
            run.returncode, "pass" if should_pass else "fail"))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
