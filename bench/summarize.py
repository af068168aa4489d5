#!/usr/bin/env python3
"""Turns the JSON that bench_engine writes (--benchmark_out=FILE --benchmark_out_format=json,
with --benchmark_repetitions=N) into a table of MB/s per stage and size, MB meaning 10**6
bytes of reply: the median of the repetitions, and the best one, which a busy machine
disturbs least.

    python3 summarize.py FILE
"""

import json
import statistics
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        results = json.load(f)
    rates = {}
    registered = {}
    for run in results["benchmarks"]:
        if run.get("run_type") != "iteration" or "bytes_per_second" not in run:
            continue
        name = run["run_name"]
        rates.setdefault(name, []).append(run["bytes_per_second"] / 1e6)
        registered[name] = run.get("family_index", len(registered))

    # In the order bench_engine registers them (stage by stage, sizes rising), whatever
    # order they ran in.
    stages = []
    sizes = []
    for name in sorted(registered, key=registered.get):
        stage, size = name.rsplit("/", 1)
        if stage not in stages:
            stages.append(stage)
        if size not in sizes:
            sizes.append(size)
    print("MB/s (10^6 bytes of reply per second of CPU time): median / best of the repetitions")
    header = ["stage"] + sizes
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for stage in stages:
        cells = [stage]
        for size in sizes:
            values = rates.get(f"{stage}/{size}")
            cells.append(f"{statistics.median(values):.0f} / {max(values):.0f}" if values else "")
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
