#!/usr/bin/env python3
"""Times the separable path beside Pillow in the same run and prints ratios.

Runs tz_bench's BM_ResizeSeparable_* benchmarks case by case, each time
followed by Pillow's Image.resize on the same 8-bit one-channel noise
image (BILINEAR against linear, BICUBIC against Catmull-Rom, LANCZOS
against Lanczos). The ratio is Pillow's time over ours: above 1, we are
faster. Ours and Pillow's alternate round by round, so that both see the
same state of a shared machine; each side reports the median of its
rounds.

The script fails (exit status 1) when Pillow cannot be imported, when a
benchmark stopped because its measured call did not succeed, when one of
ours did not run or when Pillow's call failed: a ratio that cannot be
formed is a fault of the run, not a blank. A benchmark of a build this
processor lacks skips itself with another message; it is listed, not
counted as a fault.

Usage: separable_ratios.py <tz_bench> [rounds] [extra benchmark flags]"""
import json
import os
import statistics
import subprocess
import sys
import time

SIZES = [(1920, 1080, 3840, 2160), (3840, 2160, 1280, 720), (3840, 2160, 1000, 700)]
MODES = [("linear", "Linear", "BILINEAR"), ("Catmull-Rom", "CatmullRom", "BICUBIC"),
         ("Lanczos", "Lanczos", "LANCZOS")]
# How bench_common.h's Succeeded() begins the message of a failed call.
STATUS_ERROR = "the measured call returned status"


def noise(width, height, seed=12345):
    """The same bytes as tzbench::NoiseImage."""
    out = bytearray(width * height)
    s = seed
    for i in range(width * height):
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        out[i] = s >> 24
    return bytes(out)


def pillow_ms(src, size, resample, calls=3):
    """The median of a few calls, in milliseconds."""
    times = []
    for _ in range(calls):
        t0 = time.perf_counter()
        out = src.resize(size, resample)
        times.append(time.perf_counter() - t0)
        if out.size != size:
            raise RuntimeError(f"Pillow returned {out.size} for {size}")
    return statistics.median(times) * 1e3


def ours_ms(binary, tag, args, extra, problems, skipped):
    """One round of the baseline and AVX2 benchmarks of one case: {name: ms}."""
    names = [f"BM_ResizeSeparable_{tag}", f"BM_ResizeSeparable_{tag}_Avx2"]
    try:
        run = subprocess.run([binary, "--benchmark_format=json",
                              f"--benchmark_filter=BM_ResizeSeparable_{tag}(_Avx2)?/{args}$",
                              *extra], capture_output=True, text=True)
    except OSError as e:
        problems.append(f"{tag} {args}: {binary} did not start: {e}")
        return {}
    if run.returncode != 0:
        problems.append(f"{tag} {args}: tz_bench exited with status {run.returncode}")
        return {}
    try:
        records = json.loads(run.stdout)["benchmarks"]
    except (ValueError, KeyError) as e:
        problems.append(f"{tag} {args}: no benchmark report from {binary}: {e}")
        return {}
    times = {}
    failed = set()
    for r in records:
        if r.get("run_type") == "aggregate":
            continue
        name = r.get("run_name", r["name"]).split("/")[0]
        if r.get("error_occurred"):
            message = r.get("error_message", "error")
            if message.startswith(STATUS_ERROR):
                problems.append(f"{name} {args}: {message}")
                failed.add(name)
            else:
                skipped.setdefault(name, message)
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r["time_unit"]]
        times[name] = r["real_time"] * scale
    for name in names:
        if name not in times and name not in skipped and name not in failed:
            problems.append(f"{name} {args} did not run")
    return times


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    binary = sys.argv[1]
    rest = sys.argv[2:]
    rounds = 5
    if rest and rest[0].isdigit():
        rounds = max(1, int(rest[0]))
        rest = rest[1:]
    extra = rest or ["--benchmark_min_time=0.1"]
    problems = []
    skipped = {}
    try:
        from PIL import Image
    except ImportError as e:
        # The distribution's package installs Pillow for the system
        # interpreter; another python3 first on PATH does not see it.
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            os.execv(system, [system, *sys.argv])
        print(f"Pillow, the peer, is missing: {e}", file=sys.stderr)
        sys.exit(1)
    images = {}
    print(f"{'mode':<12} {'size':<22} {'Pillow ms':>10} {'base ms':>9} {'ratio':>6} "
          f"{'AVX2 ms':>9} {'ratio':>6}   (medians of {rounds} rounds)")
    for label, tag, resample_name in MODES:
        resample = getattr(Image, resample_name)
        for sw, sh, dw, dh in SIZES:
            if (sw, sh) not in images:
                images[(sw, sh)] = Image.frombytes("L", (sw, sh), noise(sw, sh))
            args = f"sw:{sw}/sh:{sh}/dw:{dw}/dh:{dh}"
            ours = {}
            peer = []
            # Round by round: ours, then Pillow's, on the same machine state.
            for _ in range(rounds):
                for name, t in ours_ms(binary, tag, args, extra, problems, skipped).items():
                    ours.setdefault(name, []).append(t)
                try:
                    peer.append(pillow_ms(images[(sw, sh)], (dw, dh), resample))
                except Exception as e:  # a failed peer call is a fault of the run
                    problems.append(f"Pillow {resample_name} {args}: {e}")
                    break
            p = statistics.median(peer) if peer else None
            cells = []
            for name in (f"BM_ResizeSeparable_{tag}", f"BM_ResizeSeparable_{tag}_Avx2"):
                t = statistics.median(ours[name]) if name in ours else None
                if t and p:
                    cells.append(f"{t:9.2f} {p / t:6.2f}")
                else:
                    cells.append(f"{'-':>9} {'-':>6}")
            shown = f"{p:10.2f}" if p else f"{'-':>10}"
            print(f"{label:<12} {f'{sw}x{sh}->{dw}x{dh}':<22} {shown} {cells[0]} {cells[1]}",
                  flush=True)
    for name, message in sorted(skipped.items()):
        print(f"skipped {name}: {message}")
    if problems:
        print("\nThe run is incomplete:", file=sys.stderr)
        for problem in problems:
            print(f"  {problem}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
