#!/usr/bin/env python3
"""Runs tz_bench and prints each of our timings as a ratio to its peers.

Benchmarks are named BM_<Case>_<Impl>[/<args>], Impl being Tz (the baseline
build through the dispatcher), TzAvx2 (the AVX2 build's entry), OpenCV or
Memcpy. For every case and argument set the table shows our time and how
many times faster than each peer it is (above 1: we are faster)."""
import json
import subprocess
import sys
from collections import defaultdict

OURS = ("Tz", "TzAvx2")


def main():
    binary = sys.argv[1]
    extra = sys.argv[2:] or ["--benchmark_min_time=0.2"]
    out = subprocess.run([binary, "--benchmark_format=json", *extra], check=True,
                         capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    table = defaultdict(dict)
    for r in runs:
        if r.get("run_type") == "aggregate":
            continue
        name, _, args = r["name"].partition("/")
        case, _, impl = name[3:].rpartition("_") if name.startswith("BM_") else (name, "", "")
        ns = r["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[r["time_unit"]]
        table[(case, args)][impl] = ns
    print(f"{'case':<28} {'args':<22} {'impl':<7} {'time':>10}  ratios (peer time / ours)")
    for (case, args), impls in sorted(table.items()):
        peers = {k: v for k, v in impls.items() if k not in OURS}
        for ours in OURS:
            if ours not in impls:
                continue
            t = impls[ours]
            ratios = "  ".join(f"{p}: {v / t:.2f}x" for p, v in sorted(peers.items()))
            print(f"{case:<28} {args:<22} {ours:<7} {t / 1e6:>8.3f}ms  {ratios}")


if __name__ == "__main__":
    main()
