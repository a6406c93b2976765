#!/usr/bin/env python3
"""The window is closed while hundreds of the local origin's requests are being answered, each
answer slowed: the program ends with 0, no worker thread finished a request or touched a GObject
reference and none still runs when the process exits (the program watches that itself and says so
on standard error), and the sanitizers, in their build, report nothing.

usage: test_close_in_flight.py <program with slow answers and the closing page> <port>
"""
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from loopback import run_with_server  # noqa: E402

PROGRAM, PORT = sys.argv[1], int(sys.argv[2])


class CloseInFlightTest(unittest.TestCase):
    def test_close_with_requests_in_flight(self):
        with tempfile.TemporaryDirectory() as work:
            in_flight = os.path.join(work, "in-flight")
            status, _, err = run_with_server(
                PROGRAM, PORT, lambda *request: (204, [], b""),
                lambda: os.path.exists(in_flight), "hundreds of requests in flight", deadline=120,
                env={"LUMETA_IN_FLIGHT_FILE": in_flight})
        self.assertEqual(status, 0, err)
        self.assertNotIn("worker thread touched", err)
        for report in ("AddressSanitizer", "LeakSanitizer", "runtime error:"):
            self.assertNotIn(report, err)
        # Hundreds of requests were taken, and most were still in flight at the close.
        counts = re.search(r"requests taken: (\d+), answers computed: (\d+), requests finished "
                           r"on the main thread: (\d+), answering threads still running at exit: "
                           r"(\d+)", err)
        self.assertIsNotNone(counts, err)
        taken, _, finished, running = (int(n) for n in counts.groups())
        # The workers were stopped and joined before the process began to exit.
        self.assertEqual(running, 0, err)
        self.assertGreaterEqual(taken, 300, err)
        self.assertLess(finished, taken - 100, err)
        print(counts.group(0))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
