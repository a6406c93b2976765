#!/usr/bin/env python3
"""Runs the start-up with injected faults and checks standard error and the exit status.

usage: check_faults.py <startup_faults executable> [emulator]
The display is taken away, so that a shell set-up that begins by mistake shows as an error.
"""
import os
import re
import subprocess
import sys
import unittest

EXE = sys.argv[1]
EMULATOR = sys.argv[2:] if len(sys.argv) > 2 else []
WINDOWS = EXE.endswith(".exe")
HEADER = re.compile(r"^thread '([^']*)' \((\d+)\) failed at ([^:\n]+):(\d+):(\d+):$", re.M)
FAIL_FAST = 0xC0000409


def run(mode):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.setdefault("WINEDEBUG", "-all")
    proc = subprocess.run(EMULATOR + [EXE, mode], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300)
    return proc.returncode, proc.stderr.decode("utf-8", "replace").replace("\r\n", "\n")


def reports(stderr):
    """The failure reports on standard error: (thread name, id, file, message)."""
    found = []
    for match in HEADER.finditer(stderr):
        rest = stderr[match.end() + 1:]
        found.append((match.group(1), int(match.group(2)), match.group(3), rest.split("\n", 1)[0]))
    return found


class StartupFaults(unittest.TestCase):
    def assert_frame(self, stderr):
        # Every report starts with an empty line; only the first carries the backtrace note.
        for match in HEADER.finditer(stderr):
            self.assertTrue(stderr[:match.start()].endswith("\n\n") or match.start() == 1,
                            stderr)
        self.assertEqual(stderr.count("note: "), 1, stderr)
        self.assertNotIn("error while running lumeta", stderr)

    def test_building_fails_on_the_thread(self):
        status, stderr = run("build-fails")
        self.assertEqual(status, 101, stderr)
        found = reports(stderr)
        self.assertEqual(len(found), 1, stderr)
        name, thread_id, source, message = found[0]
        self.assertEqual(name, "context-builder")
        self.assertNotEqual(thread_id, 1, "the main thread has the first id")
        self.assertEqual(source, "tests/startup/startup_faults.cpp")
        self.assertEqual(message, "injected failure while building the application context")
        # The main thread's one line comes after the thread's own report and ends the output.
        self.assertTrue(stderr.endswith(
            "failed to build the application context on its thread\n"), stderr)
        self.assert_frame(stderr)

    def test_thread_cannot_be_created(self):
        status, stderr = run("thread-fails")
        self.assertEqual(status, 101, stderr)
        found = reports(stderr)
        self.assertEqual(len(found), 1, stderr)
        name, thread_id, source, message = found[0]
        self.assertEqual((name, thread_id), ("main", 1))
        self.assertEqual(source, "shell/src/main/context_thread.cpp")
        self.assertRegex(message, r"^unable to create thread with 8MiB stack: [^\n]+ \(error \d+\)$")
        self.assert_frame(stderr)

    def test_capacity_overflow_ends_with_101(self):
        status, stderr = run("capacity")
        self.assertEqual(status, 101, stderr)
        found = reports(stderr)
        self.assertEqual([(f[0], f[3]) for f in found], [("context-builder", "capacity overflow")])
        self.assertTrue(stderr.endswith(
            "failed to build the application context on its thread\n"), stderr)

    def test_unmet_allocation_fails_fast(self):
        status, stderr = run("alloc-fails")
        self.assertIn("memory allocation of 4611686018427387904 bytes failed\n", stderr)
        self.assertEqual(reports(stderr), [])
        self.assertNotEqual(status, 101)
        if WINDOWS:
            # Wine hands the low byte of the Windows exit status to the Unix parent.
            self.assertIn(status, (FAIL_FAST, FAIL_FAST & 0xFF), stderr)
        else:
            self.assertEqual(status, -6, stderr)  # SIGABRT


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
