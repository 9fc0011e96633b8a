"""Frames per second of the Python package's stream() beside the same stream taken by an application in
C (optiport_stream_bench), in turns against the same simulated camera, so that a change in the
machine's load hits both. Goal: stream() at 90 % of the C rate or better. Measured: the default (frames copied out of
the stream's frame ring, R, G, B), B, G, R, and frames viewed where they landed without a copy. Needs a camera
attached (the bench script serves one with camsim --fast-stream) and the optiport package importable.

    python_stream_bench.py C_BENCH [SECONDS] [ROUNDS]
"""
import re
import subprocess
import sys
import time

import optiport

GOAL = 0.90
WARM_UP_FRAMES = 20


def c_rate(c_bench, seconds):
    output = subprocess.run([c_bench, str(seconds)], check=True, capture_output=True, text=True).stdout
    return float(re.search(r"([\d.]+) frames per second", output).group(1))


# The ways of stream() measured: (label, order, copy); the first is the default.
WAYS = (("rgb", "rgb", True), ("bgr", "bgr", True), ("rgb, copy=False", "rgb", False))


def python_rate(camera, seconds, order, copy):
    """Frames per second over `seconds` after a warm-up, and the frames the stream dropped."""
    with camera.stream(order=order, copy=copy) as stream:
        for _ in range(WARM_UP_FRAMES):
            next(stream)
        received = 0
        started = time.monotonic()
        ends = started + seconds
        for frame in stream:
            received += 1
            if frame.time >= ends:
                break
        return received / (time.monotonic() - started), stream.dropped


def main():
    c_bench = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    rates = {"C": [], **{label: [] for label, _, _ in WAYS}}
    dropped = 0
    with optiport.open_camera(0) as camera:
        fmt = camera.format
        print(f"python_stream_bench: {camera.name} {fmt.width} x {fmt.height} "
              f"{'colour' if fmt.colour else 'grey'}, {rounds} rounds of {seconds:g} s, in turns")
        for _ in range(rounds):
            rates["C"].append(c_rate(c_bench, seconds))
            for label, order, copy in WAYS:
                rate, lost = python_rate(camera, seconds, order, copy)
                rates[label].append(rate)
                dropped += lost
    best = {name: max(values) for name, values in rates.items()}
    def rounds_of(label):
        return ", ".join(f"{rate:.1f}" for rate in rates[label])

    print(f"  {'C application (callback)':32} {best['C']:7.1f} frames per second (rounds: {rounds_of('C')})")
    for label, _, _ in WAYS:
        print(f"  {'Python stream(), ' + label:32} {best[label]:7.1f} frames per second, "
              f"{100 * best[label] / best['C']:5.1f} % of C (rounds: {rounds_of(label)})")
    print(f"  {'frames dropped by stream()':32} {dropped}")
    verdicts = ", ".join(f"{label}: {'met' if best[label] >= GOAL * best['C'] else 'MISSED'}"
                         for label, _, _ in WAYS)
    print(f"  {f'goal ({GOAL:.0%} of C)':32} {verdicts}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
