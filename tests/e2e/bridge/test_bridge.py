#!/usr/bin/env python3
"""Command calls from the local start page's origin and from a remote loopback page, through the
Linux program's bridge: the exact refusals, judged by the page that made the call (also while the
view is already loading the next page), an answer for every call with the right key however
unusual (lone surrogates, deep arguments, sizes around the limit), and no answer for a wrong or
missing key.

usage: test_bridge.py <program whose embedded page is the bridge probe> <port> <calls.js>
"""
import json
import os
import re
import sys
import threading
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from loopback import run_with_server  # noqa: E402

PROGRAM, PORT, CALLS = sys.argv[1], int(sys.argv[2]), open(sys.argv[3]).read()
REMOTE_PAGE = ("<!doctype html><meta charset='utf-8'><title>remote</title><script>" + CALLS +
               "(async () => { const r = {calls: await bridgeCalls(), unusual: await unusualCalls()};"
               " fetch('/report', {method: 'POST', body: JSON.stringify(r)}); })();"
               "</script>").encode()


class BridgeTest(unittest.TestCase):
    def test_calls_from_local_and_remote_pages(self):
        results = {}
        held = threading.Event()
        reported = threading.Event()

        def respond(method, path, headers, body):
            query = urllib.parse.parse_qs(urllib.parse.urlparse(path).query,
                                          keep_blank_values=True)
            if method == "POST":
                report = json.loads(body)
                results["unusual"] = report["unusual"]
                results["remote"] = report["calls"]
                return 204, [], b""
            if "seen" in query:
                return 200, [("Access-Control-Allow-Origin", "*"), ("Content-Type", "text/plain")], \
                    b"held" if held.is_set() else b"not yet"
            if "held" in query:
                # The local page's first way out, held back until the page has left another way.
                held.set()
                reported.wait(timeout=60)
            if "local" in query:
                report = json.loads(query["local"][0])
                results["local"] = report["calls"]
                results["leaving"] = report["leaving"]
                reported.set()
            return 200, [("Content-Type", "text/html")], REMOTE_PAGE

        status, _, err = run_with_server(PROGRAM, PORT, respond, lambda: "remote" in results,
                                         "both pages' reports")
        self.assertEqual(status, 0, err)

        def outcome(name, origin):
            if origin == "local" and not name.startswith("plugin:"):
                return {"name": name, "error": f"Command {name} not found"}
            if name == "plugin:channel|fetch":
                return {"name": name, "error": "No queued data for this channel"}
            return {"name": name, "error": f"Command {name} not allowed by ACL"}

        # The local page's call while the view was already loading the remote address is the
        # local page's call.
        self.assertEqual(results["leaving"], {"error": "Command greet not found"})
        for origin in ("local", "remote"):
            with self.subTest(origin=origin):
                names = [r["name"] for r in results[origin]]
                self.assertEqual(results[origin], [outcome(n, origin) for n in names])
        # The remote page's unusual calls: each settles, with the refusal or, when the call is
        # too large, the bridge script's error without the call being posted.
        for unusual in results["unusual"]:
            with self.subTest(unusual=unusual["what"]):
                if unusual["what"] == "just over the limit":
                    self.assertEqual(unusual.get("thrown"), "RangeError", unusual)
                    self.assertIn("too large", unusual["message"])
                    self.assertIn(str(1 << 20), unusual["message"])
                else:
                    self.assertEqual(
                        unusual, {"what": unusual["what"], "cmd": unusual["cmd"],
                                  "error": f"Command {unusual['cmd']} not allowed by ACL"})
        self.assertEqual(len(results["unusual"]), 6)
        # One line on standard error for each message with a wrong or no key, showing no key.
        lines = err.splitlines()
        self.assertEqual(len(lines), 4, lines)
        for line in lines:
            self.assertIsNone(re.search(r"[0-9a-f]{32}", line), line)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
