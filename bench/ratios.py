#!/usr/bin/env python3
"""Runs tz_bench and prints each of our timings beside its peers.

For an OpenCV peer the ratio is the peer's time over ours (above 1: we are
faster); for memcpy of the same bytes it is our time over memcpy's (how far
from the bandwidth limit we are)."""
import json
import subprocess
import sys

SAME = ""  # the peer runs with our arguments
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
    ("Resize_U8 linear", "BM_Resize_U8_Linear",
     [("cv::resize", "BM_OpenCV_Resize_Linear", SAME, "peer")]),
    ("Resize_U8 linear, AVX2", "BM_Resize_U8_Linear_Avx2",
     [("cv::resize", "BM_OpenCV_Resize_Linear", SAME, "peer")]),
    ("Resize_U8 nearest", "BM_Resize_U8_Nearest",
     [("cv::resize", "BM_OpenCV_Resize_Nearest", SAME, "peer")]),
    ("Resize_U8 nearest, AVX2", "BM_Resize_U8_Nearest_Avx2",
     [("cv::resize", "BM_OpenCV_Resize_Nearest", SAME, "peer")]),
    ("Resize_U8 Catmull-Rom", "BM_Resize_U8_CatmullRom",
     [("cv::resize", "BM_OpenCV_Resize_Cubic", SAME, "peer")]),
    ("Resize_U8 Catmull-Rom, AVX2", "BM_Resize_U8_CatmullRom_Avx2",
     [("cv::resize", "BM_OpenCV_Resize_Cubic", SAME, "peer")]),
    ("Selection-boundary update", "BM_BoundaryUpdate_Tz",
     [("OpenCV steps", "BM_BoundaryUpdate_OpenCV", SAME, "peer")]),
]


def main():
    binary = sys.argv[1]
    extra = sys.argv[2:] or ["--benchmark_min_time=0.2"]
    out = subprocess.run([binary, "--benchmark_format=json", *extra], check=True,
                         capture_output=True, text=True).stdout
    times = {}
    for r in json.loads(out)["benchmarks"]:
        if r.get("run_type") == "aggregate":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r["time_unit"]]
        times[r["name"]] = r["real_time"] * scale  # milliseconds
    print(f"{'primitive':<30} {'arguments':<16} {'ours':>10}   peers")
    for what, ours, peers in COMPARISONS:
        for name, t in sorted(times.items()):
            head, _, args = name.partition("/")
            if head != ours:
                continue
            cells = []
            for label, peer, suffix, kind in peers:
                p = times.get(f"{peer}/{args}{suffix}")
                if p is None:
                    continue
                if kind == "peer":
                    cells.append(f"{label} {p:.3f} ms = {p / t:.2f}x ours")
                else:
                    cells.append(f"{t / p:.2f}x of {label} ({p:.3f} ms)")
            print(f"{what:<30} {args:<16} {t:>7.3f} ms   " + ";  ".join(cells))


if __name__ == "__main__":
    main()
