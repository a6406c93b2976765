#!/usr/bin/env python3
"""The bridge script exactly as lumeta.exe installs it (taken from the stand-in WebView2 loader's
log of AddScriptToExecuteOnDocumentCreated) runs in headless Chromium: see script_in_chromium.js.

usage: test_bridge_script.py <lumeta.exe> <stand-in WebView2Loader.dll> <work folder>
                             <node> <playwright-core's node_modules folder>
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import wine_program  # noqa: E402
from wine_program import Run, x11  # noqa: E402

PROGRAM, LOADER, WORK, NODE, NODE_MODULES = sys.argv[1:6]
HERE = os.path.dirname(os.path.abspath(__file__))


class BridgeScriptTest(unittest.TestCase):
    def test_installed_script_in_chromium(self):
        display = x11.Display()
        try:
            with Run(PROGRAM, WORK, LOADER, wine_program.wine_env()) as run:
                script = run.wait_event("add_script")[0]["script"]
                run.wait_event("navigate")
                display.request_close(run.wait_window(display, "露米塔"))
                status, stderr = run.finish()
                self.assertEqual(status, 0, stderr)
        finally:
            display.close()
        path = os.path.join(WORK, "installed_bridge_script.js")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        env = dict(os.environ, NODE_PATH=NODE_MODULES)
        result = subprocess.run([NODE, os.path.join(HERE, "script_in_chromium.js"), path],
                                env=env, capture_output=True, text=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
