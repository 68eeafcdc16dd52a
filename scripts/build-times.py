#!/usr/bin/env python3
"""Where a build's time went, from its .ninja_log: seconds of compiling per target (libraries,
test programs, tools), linking and other steps, how long the cores stood idle, and which steps ran
alone for long. Best on a cold build (scripts/ci-time.sh --keep DIR, then DIR/clone/build/asan).

    python3 scripts/build-times.py BUILD_DIR [--cores N] [--top N]
"""
import argparse
import collections
import os
import re
import sys


def read_log(path):
    """The steps of the last build in the log: (start ms, end ms, first output)."""
    steps = {}
    with open(path) as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                continue
            start, end, _, output, command = fields
            # One step with several outputs is written once per output, with the same times.
            steps.setdefault((start, end, command), output)
    return [(int(s), int(e), o) for (s, e, _), o in steps.items()]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--cores", type=int, default=2, help="cores the build had (default 2)")
    parser.add_argument("--top", type=int, default=25, help="targets to list (default 25)")
    args = parser.parse_args()
    path = os.path.join(args.build_dir, ".ninja_log")
    if not os.path.isfile(path):
        sys.exit(f"build-times: no {path}")
    steps = read_log(path)
    if not steps:
        sys.exit(f"build-times: {path} lists no steps")

    events = sorted([(s, 1) for s, _, _ in steps] + [(e, -1) for _, e, _ in steps])
    running, last, idle = 0, 0, 0
    for t, change in events:
        idle += max(0, args.cores - running) * (t - last)
        running += change
        last = t
    wall = max(e for _, e, _ in steps)

    targets = collections.Counter()
    kinds = collections.Counter()
    for s, e, output in steps:
        seconds = (e - s) / 1000
        match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
        if match:
            target = match.group(1)
            targets[target] += seconds
            test = target.endswith("Tests") or target.startswith("VelmorFuzz")
            kinds["compile, test programs" if test else "compile, libraries and tools"] += seconds
        elif output.endswith(".a"):
            kinds["archives"] += seconds
        else:
            kinds["links and other steps"] += seconds
            targets["(step) " + os.path.basename(output)] += seconds

    print(f"{len(steps)} steps, {wall / 1000:.1f} s wall, {sum(kinds.values()):.1f} s of steps, "
          f"{idle / 1000:.1f} core-seconds idle on {args.cores} cores")
    for kind, seconds in kinds.most_common():
        print(f"  {seconds:8.1f} s  {kind}")
    print(f"targets by seconds of steps (first {args.top}):")
    for target, seconds in targets.most_common(args.top):
        print(f"  {seconds:8.1f} s  {target}")

    # Steps that ran alone for more than two seconds while other cores waited.
    starts = sorted(steps)
    for s, e, output in starts:
        others = [(s2, e2) for s2, e2, o2 in starts if o2 != output and s2 < e and e2 > s]
        covered = sum(min(e, e2) - max(s, s2) for s2, e2 in others)
        if args.cores > 1 and (e - s) - covered > 2000:
            print(f"alone for {((e - s) - covered) / 1000:.1f} s of {(e - s) / 1000:.1f} s: {output}")


if __name__ == "__main__":
    main()
