#!/usr/bin/env python3
"""Requests on the Linux program's local origin arrive with their status and content type.

usage: test_local_origin.py <program whose embedded page is probe_page.html> <report port>
"""
import http.server
import json
import os
import sys
import tempfile
import threading
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import x11  # noqa: E402

PROGRAM, PORT = sys.argv[1], int(sys.argv[2])


class LocalOriginTest(unittest.TestCase):
    def test_answers_arrive_with_status_and_content_type(self):
        reports = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                query = urllib.parse.urlparse(self.path).query
                values = urllib.parse.parse_qs(query).get("r")
                if values:
                    reports.append(json.loads(values[0]))
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        display = x11.Display()
        with tempfile.TemporaryDirectory() as home:
            proc = x11.start([PROGRAM], {"HOME": home,
                                         "XDG_DATA_HOME": os.path.join(home, "data")})
            try:
                window = display.wait_for_window("露米塔", pid=proc.pid)
                x11.wait_for(lambda: reports, what="the page's report")
                display.request_close(window)
                proc.communicate(timeout=60)
                self.assertEqual(proc.returncode, 0)
            finally:
                if proc.poll() is None:
                    proc.kill()
                server.shutdown()
                server.server_close()
                display.close()
        got = {r["path"]: r for r in reports[0]}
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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
