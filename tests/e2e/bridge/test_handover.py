#!/usr/bin/env python3
"""Answers reach only the page that made the call. A page that is being left calls the shell just
before it navigates and again in `pagehide`; the page that follows calls at once, from its head,
under the same call numbers. Every call of the following page must settle with its own refusal,
never with an answer meant for the page before it: from the local origin to itself, from the local
origin to a remote site, from a remote page to its own origin and from a remote page to another
site (127.0.0.1 and localhost, both served here).

usage: test_handover.py <program whose embedded page is the handover page> <port> <that page>
"""
import json
import os
import sys
import threading
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from loopback import run_with_server  # noqa: E402

PROGRAM, PORT, PAGE = sys.argv[1], int(sys.argv[2]), open(sys.argv[3], "rb").read()
CASES = 4
CALLS = 100


class HandoverTest(unittest.TestCase):
    def test_each_page_gets_only_its_own_answers(self):
        reports = {}
        lock = threading.Lock()

        def respond(method, path, headers, body):
            if method == "POST" and path == "/report":
                report = json.loads(body)
                with lock:
                    reports[report["which"]] = report
                return 204, [], b""
            if urllib.parse.urlparse(path).path == "/page":
                return 200, [("Content-Type", "text/html"), ("Cache-Control", "no-store")], PAGE
            return 404, [], b""

        status, _, err = run_with_server(PROGRAM, PORT, respond, lambda: len(reports) == CASES,
                                         "the reports of every following page", deadline=120)
        self.assertEqual(status, 0, err)

        for which in range(CASES):
            report = reports[which]
            page = report["page"]
            local = not page.startswith("http")
            with self.subTest(case=which, page=page):
                def own(cmd):
                    refusal = "not found" if local else "not allowed by ACL"
                    return {"cmd": cmd, "error": f"Command {cmd} {refusal}"}
                expected = [own(f"B{which}-{i}") for i in range(1, CALLS + 1)]
                wrong = [r for r, e in zip(report["results"], expected) if r != e]
                self.assertEqual(wrong, [], f"{len(wrong)} of {CALLS} calls settled otherwise")
        # Where each following page was: the local origin, then remote pages on two sites.
        hosts = [urllib.parse.urlparse(reports[w]["page"]).hostname for w in range(CASES)]
        self.assertEqual(hosts, ["localhost", "127.0.0.1", "127.0.0.1", "localhost"])
        self.assertTrue(reports[0]["page"].startswith("lumeta:"), reports[0]["page"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
