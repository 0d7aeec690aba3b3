#!/usr/bin/env python3
"""Runs tz_bench and prints each of our timings beside its peers.

For an OpenCV peer the ratio is the peer's time over ours (above 1: we are
faster); for memcpy of the same bytes it is our time over memcpy's (how far
from the bandwidth limit we are).

Each benchmark runs several times, the repetitions of all of them
interleaved in a random order, and the median of its runs is the time used:
a shared machine's disturbances then fall on single runs of either side
rather than on one side's whole measurement.

The script fails (exit status 1) when a benchmark stopped because its
measured call did not succeed, when one of ours did not run, or when a peer
of one of ours is missing: a ratio that cannot be formed is a fault of the
run, not a blank. Benchmarks of a build this processor lacks skip
themselves with another message; they are listed, not counted as faults."""
import json
import statistics
import subprocess
import sys

SAME = ""  # the peer runs with our arguments
# How bench_common.h's Succeeded() begins the message of a failed call.
STATUS_ERROR = "the measured call returned status"
# (what, ours, [(peer label, peer benchmark, argument suffix, kind)])
COMPARISONS = [
    ("ThresholdLess_U8", "BM_ThresholdLess_U8",
     [("cv::threshold", "BM_CvThresholdToZero", SAME, "peer"),
      ("memcpy", "BM_MemcpyThresholdBytes", SAME, "limit")]),
    ("XorInPlace_U8", "BM_XorInPlace_U8",
     [("cv::bitwise_xor", "BM_CvBitwiseXor", SAME, "peer"),
      ("memcpy", "BM_MemcpyThresholdBytes", SAME, "limit")]),
    ("Fill_U8", "BM_Fill_U8",
     [("Mat::setTo", "BM_OpenCV_SetTo", SAME, "peer"),
      ("memcpy", "BM_MemcpyFillCopyBytes", "/1", "limit")]),
    ("CopyMasked_U8_4ch", "BM_CopyMasked_U8_4ch",
     [("Mat::copyTo", "BM_OpenCV_CopyToMasked", SAME, "peer"),
      ("memcpy", "BM_MemcpyFillCopyBytes", "/4", "limit")]),
    ("Erode_U8 3x3 cross", "BM_Erode_U8_Cross3",
     [("cv::erode", "BM_OpenCV_Erode_Cross3", SAME, "peer")]),
    # The limit: a copy moving the bytes the resize reads and writes (the
    # exact halving is the memory-bound one).
    ("Resize_U8 linear", "BM_Resize_U8_Linear",
     [("cv::resize", "BM_OpenCV_Resize_Linear", SAME, "peer"),
      ("memcpy", "BM_MemcpyResizeBytes", SAME, "limit")]),
    ("Resize_U8 linear, AVX2", "BM_Resize_U8_Linear_Avx2",
     [("cv::resize", "BM_OpenCV_Resize_Linear", SAME, "peer"),
      ("memcpy", "BM_MemcpyResizeBytes", SAME, "limit")]),
    ("Resize_U8 nearest", "BM_Resize_U8_Nearest",
     [("cv::resize", "BM_OpenCV_Resize_Nearest", SAME, "peer")]),
    ("Resize_U8 nearest, AVX2", "BM_Resize_U8_Nearest_Avx2",
     [("cv::resize", "BM_OpenCV_Resize_Nearest", SAME, "peer")]),
    ("Resize_U8 super-sampling", "BM_Resize_U8_SuperSample",
     [("cv::resize INTER_AREA", "BM_OpenCV_Resize_Area", SAME, "peer"),
      ("memcpy", "BM_MemcpySuperBytes", "/ch:1", "limit")]),
    ("Resize_U8 super-sampling, AVX2", "BM_Resize_U8_SuperSample_Avx2",
     [("cv::resize INTER_AREA", "BM_OpenCV_Resize_Area", SAME, "peer"),
      ("memcpy", "BM_MemcpySuperBytes", "/ch:1", "limit")]),
    ("Driver super-sampling, 8-bit four channels", "BM_Driver_SuperSample_U8_4ch",
     [("cv::resize INTER_AREA", "BM_OpenCV_Resize_Area_4ch", SAME, "peer"),
      ("memcpy", "BM_MemcpySuperBytes", "/ch:4", "limit")]),
    ("Driver super-sampling, 8-bit four channels, AVX2", "BM_Driver_SuperSample_U8_4ch_Avx2",
     [("cv::resize INTER_AREA", "BM_OpenCV_Resize_Area_4ch", SAME, "peer"),
      ("memcpy", "BM_MemcpySuperBytes", "/ch:4", "limit")]),
    ("Resize_U8 Catmull-Rom", "BM_Resize_U8_CatmullRom",
     [("cv::resize", "BM_OpenCV_Resize_Cubic", SAME, "peer")]),
    ("Resize_U8 Catmull-Rom, AVX2", "BM_Resize_U8_CatmullRom_Avx2",
     [("cv::resize", "BM_OpenCV_Resize_Cubic", SAME, "peer")]),
    ("Resize_U8 Lanczos (6 taps; OpenCV 8)", "BM_Resize_U8_Lanczos",
     [("cv::resize", "BM_OpenCV_Resize_Lanczos4", SAME, "peer")]),
    ("Resize_U8 Lanczos, AVX2", "BM_Resize_U8_Lanczos_Avx2",
     [("cv::resize", "BM_OpenCV_Resize_Lanczos4", SAME, "peer")]),
    ("Selection-boundary update", "BM_BoundaryUpdate_Tz",
     [("OpenCV steps", "BM_BoundaryUpdate_OpenCV", SAME, "peer")]),
]


def main():
    binary = sys.argv[1]
    extra = sys.argv[2:] or ["--benchmark_min_time=0.1", "--benchmark_repetitions=5",
                             "--benchmark_enable_random_interleaving=true"]
    # A run narrowed by a filter leaves out some of ours on purpose; their
    # peers must still have run.
    filtered = any(a.startswith("--benchmark_filter") for a in extra)
    out = subprocess.run([binary, "--benchmark_format=json", *extra], check=True,
                         capture_output=True, text=True).stdout
    times = {}
    problems = []
    skipped = set()
    for r in json.loads(out)["benchmarks"]:
        if r.get("run_type") == "aggregate":
            continue
        if r.get("error_occurred"):
            message = r.get("error_message", "error")
            if message.startswith(STATUS_ERROR):
                problems.append(f"{r['name']}: {message}")
            else:
                skipped.add(r["name"].partition("/")[0])
                print(f"skipped {r['name']}: {message}")
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r["time_unit"]]
        # milliseconds; every repetition of a run (--benchmark_repetitions)
        times.setdefault(r.get("run_name", r["name"]), []).append(r["real_time"] * scale)
    times = {name: statistics.median(ts) for name, ts in times.items()}
    print(f"{'primitive':<30} {'arguments':<16} {'ours':>10}   peers")
    for what, ours, peers in COMPARISONS:
        runs = [(name, t) for name, t in sorted(times.items()) if name.partition("/")[0] == ours]
        if not runs and ours not in skipped and not filtered:
            problems.append(f"{what}: {ours} did not run")
        for name, t in runs:
            args = name.partition("/")[2]
            cells = []
            for label, peer, suffix, kind in peers:
                p = times.get(f"{peer}/{args}{suffix}")
                if p is None:
                    problems.append(f"{what} {args}: peer {peer}/{args}{suffix} is missing")
                    continue
                if kind == "peer":
                    cells.append(f"{label} {p:.3f} ms = {p / t:.2f}x ours")
                else:
                    cells.append(f"{t / p:.2f}x of {label} ({p:.3f} ms)")
            print(f"{what:<30} {args:<16} {t:>7.3f} ms   " + ";  ".join(cells))
    if problems:
        print("\nThe run is incomplete:", file=sys.stderr)
        for problem in problems:
            print(f"  {problem}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
