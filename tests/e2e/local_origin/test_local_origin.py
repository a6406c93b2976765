#!/usr/bin/env python3
"""Requests on the Linux program's local origin arrive with their status and content type.

usage: test_local_origin.py <program whose embedded page is probe_page.html> <report port>
"""
import json
import os
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from loopback import run_with_server  # noqa: E402

PROGRAM, PORT = sys.argv[1], int(sys.argv[2])
PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "probe_page.html")


class LocalOriginTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        seen = []

        def report(method, path, headers, body):
            seen.append(path)
            return 204, [], b""

        cls.status, _, cls.err = run_with_server(PROGRAM, PORT, report, lambda: seen,
                                                 "the page's report")
        query = urllib.parse.urlparse(seen[0]).query
        cls.report = json.loads(urllib.parse.parse_qs(query)["r"][0])

    def test_program_ends_cleanly(self):
        self.assertEqual(self.status, 0, self.err)

    def test_answers_arrive_with_status_and_content_type(self):
        got = {r["path"]: r for r in self.report["results"]}
        expected = {"/": "text/html", "/index.html?x=1#top": "text/html",
                    "/app.js": "text/javascript", "/Style.CSS": "text/css",
                    "/missing": "text/html", "/favicon.ico": "text/html"}
        for path, content_type in expected.items():
            with self.subTest(path=path):
                r = got[path]
                self.assertNotIn("error", r)
                self.assertEqual(r["status"], 200)
                self.assertEqual(r["type"], content_type)
                self.assertEqual(r["allow"], r["origin"])
                self.assertIsNone(r["csp"])

    def test_many_fetches_at_once_each_get_the_page(self):
        many = self.report["many"]
        self.assertEqual(len(many), 48)
        for i, answer in enumerate(many):
            with self.subTest(fetch=i):
                self.assertEqual(answer, {"status": 200, "type": "text/html"})
        with open(PAGE, encoding="utf-8") as f:
            page = f.read()
        self.assertEqual(self.report["bodies"], [[len(page), page.split("\n")[0]]])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
