#!/usr/bin/env python3
"""Command calls from the local start page's origin and from a remote loopback page, through the
Linux program's bridge: the exact refusals, and no answer for a wrong key.

usage: test_bridge.py <program whose embedded page is the bridge probe> <port> <calls.js>
"""
import http.server
import json
import os
import re
import sys
import tempfile
import threading
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import x11  # noqa: E402

PROGRAM, PORT, CALLS = sys.argv[1], int(sys.argv[2]), open(sys.argv[3]).read()
REMOTE_PAGE = ("<!doctype html><meta charset='utf-8'><title>remote</title><script>" + CALLS +
               "bridgeCalls().then((r) => fetch('/report', {method: 'POST', "
               "body: JSON.stringify(r)}));</script>").encode()


class BridgeTest(unittest.TestCase):
    def test_calls_from_local_and_remote_pages(self):
        results = {}

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlparse(self.path)
                local = urllib.parse.parse_qs(url.query).get("local")
                if local:
                    results["local"] = json.loads(local[0])
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(REMOTE_PAGE)))
                self.end_headers()
                self.wfile.write(REMOTE_PAGE)

            def do_POST(self):
                body = self.rfile.read(int(self.headers["Content-Length"]))
                results["remote"] = json.loads(body)
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        display = x11.Display()
        with tempfile.TemporaryDirectory() as home:
            proc = x11.start([PROGRAM], {"HOME": home, "XDG_DATA_HOME": os.path.join(home, "d")})
            try:
                window = display.wait_for_window("露米塔", pid=proc.pid)
                x11.wait_for(lambda: "remote" in results, what="both pages' reports")
                display.request_close(window)
                _, err = proc.communicate(timeout=60)
                self.assertEqual(proc.returncode, 0)
            finally:
                if proc.poll() is None:
                    proc.kill()
                server.shutdown()
                server.server_close()
                display.close()

        def outcome(name, origin):
            if origin == "local" and not name.startswith("plugin:"):
                return {"name": name, "error": f"Command {name} not found"}
            if name == "plugin:channel|fetch":
                return {"name": name, "error": "No queued data for this channel"}
            return {"name": name, "error": f"Command {name} not allowed by ACL"}

        for origin in ("local", "remote"):
            with self.subTest(origin=origin):
                names = [r["name"] for r in results[origin]]
                self.assertEqual(results[origin], [outcome(n, origin) for n in names])
        # One line on standard error for each wrong-key message, showing no key.
        lines = err.decode().splitlines()
        self.assertEqual(len(lines), 2, lines)
        for line in lines:
            self.assertIsNone(re.search(r"[0-9a-f]{32}", line), line)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
