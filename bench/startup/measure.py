#!/usr/bin/env python3
"""Exec to start page rendered, for the program and for a minimal WebKitGTK program showing the
same page from memory, measured alternately in one run under one X display.

usage: xvfb-run -a -s '-screen 0 1920x1080x24' /usr/bin/python3 bench/startup/measure.py \
           <lumeta> <minimal_webkit> <page.html> [rounds]
"Rendered" is the first moment the page's cream background shows at the window's centre.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

LUMETA, MINIMAL, PAGE = sys.argv[1:4]
ROUNDS = int(sys.argv[4]) if len(sys.argv) > 4 else 15
CREAM = (0xFB, 0xF6, 0xEC)

d = display.Display()
root = d.screen().root
cx, cy = d.screen().width_in_pixels // 2, d.screen().height_in_pixels // 2


def centre_is_cream():
    image = root.get_image(cx, cy - 200, 1, 1, X.ZPixmap, 0xFFFFFFFF)
    b, g, r = image.data[0], image.data[1], image.data[2]
    return (r, g, b) == CREAM


def measure(argv, env):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not centre_is_cream():
            if time.monotonic() - start > 60:
                raise RuntimeError(f"{argv[0]} showed nothing")
            time.sleep(0.002)
        return time.monotonic() - start
    finally:
        proc.kill()
        proc.wait()
        while centre_is_cream():
            time.sleep(0.01)


with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    program, baseline = [], []
    measure([LUMETA], env)  # warm the file cache for both
    measure([MINIMAL, PAGE], env)
    for _ in range(ROUNDS):
        program.append(measure([LUMETA], env))
        baseline.append(measure([MINIMAL, PAGE], env))
p, b = statistics.median(program), statistics.median(baseline)
print(f"program  median {p * 1000:.0f} ms  (min {min(program) * 1000:.0f})")
print(f"baseline median {b * 1000:.0f} ms  (min {min(baseline) * 1000:.0f})")
print(f"ratio {p / b:.3f}")
