#!/usr/bin/env python3
"""Times the separable path beside Pillow in the same run and prints ratios.

Runs tz_bench's BM_ResizeSeparable_* benchmarks case by case, each followed
by Pillow's Image.resize on the same 8-bit one-channel noise images
(BILINEAR against linear, BICUBIC against Catmull-Rom, LANCZOS against
Lanczos). The ratio is Pillow's time over ours: above 1, we are
faster. Both sides report their best run (five repetitions of ours, seven
of Pillow's), the runs least disturbed on a shared machine.

Usage: separable_ratios.py <tz_bench> [extra benchmark flags]"""
import json
import subprocess
import sys
import time

from PIL import Image

SIZES = [(1920, 1080, 3840, 2160), (3840, 2160, 1280, 720), (3840, 2160, 1000, 700)]
MODES = [("linear", "Linear", Image.BILINEAR), ("Catmull-Rom", "CatmullRom", Image.BICUBIC),
         ("Lanczos", "Lanczos", Image.LANCZOS)]


def noise(width, height, seed=12345):
    """The same bytes as tzbench::NoiseImage."""
    out = bytearray(width * height)
    s = seed
    for i in range(width * height):
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        out[i] = s >> 24
    return bytes(out)


def pillow_ms(src, size, resample, repeat=7):
    best = float("inf")
    for _ in range(repeat):
        t0 = time.perf_counter()
        src.resize(size, resample)
        best = min(best, time.perf_counter() - t0)
    return best * 1e3


def ours_ms(binary, tag, args, extra):
    """Best repetition of the baseline and AVX2 benchmarks of one case."""
    out = subprocess.run([binary, "--benchmark_format=json",
                          f"--benchmark_filter=BM_ResizeSeparable_{tag}(_Avx2)?/{args}$", *extra],
                         check=True, capture_output=True, text=True).stdout
    best = {}
    for r in json.loads(out)["benchmarks"]:
        if r.get("run_type") == "aggregate" or r.get("error_occurred"):
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r["time_unit"]]
        name = r.get("run_name", r["name"]).split("/")[0]
        best[name] = min(best.get(name, float("inf")), r["real_time"] * scale)
    return best.get(f"BM_ResizeSeparable_{tag}"), best.get(f"BM_ResizeSeparable_{tag}_Avx2")


def main():
    binary = sys.argv[1]
    extra = sys.argv[2:] or ["--benchmark_min_time=0.3", "--benchmark_repetitions=5"]
    images = {}
    print(f"{'mode':<12} {'size':<22} {'Pillow ms':>10} {'base ms':>9} {'ratio':>6} "
          f"{'AVX2 ms':>9} {'ratio':>6}")
    # Case by case, ours right before Pillow's, so that both see the same
    # state of a shared machine.
    for label, tag, resample in MODES:
        for sw, sh, dw, dh in SIZES:
            if (sw, sh) not in images:
                images[(sw, sh)] = Image.frombytes("L", (sw, sh), noise(sw, sh))
            args = f"sw:{sw}/sh:{sh}/dw:{dw}/dh:{dh}"
            base, avx2 = ours_ms(binary, tag, args, extra)
            peer = pillow_ms(images[(sw, sh)], (dw, dh), resample)
            cells = []
            for t in (base, avx2):
                cells.append(f"{t:9.2f} {peer / t:6.2f}" if t else f"{'-':>9} {'-':>6}")
            print(f"{label:<12} {f'{sw}x{sh}->{dw}x{dh}':<22} {peer:10.2f} {cells[0]} {cells[1]}",
                  flush=True)


if __name__ == "__main__":
    main()
