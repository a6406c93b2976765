#!/usr/bin/env python3
"""lumeta.exe under Wine without a usable WebView2 runtime: the missing-runtime dialog, read back,
its link opened with the default handler, dismissed, then status 101 with the runtime error; and
a profile folder that cannot be created, which fails before any dialog or window is shown.

usage: test_missing_runtime.py <lumeta.exe> <stand-in WebView2Loader.dll> <window_probe.exe>
                               <work folder>
"""
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import wine_program  # noqa: E402
from wine_program import Run, x11  # noqa: E402

PROGRAM, LOADER, PROBE, WORK = sys.argv[1:5]
IDENTIFIER = "com.kestrum.lumeta.desktop"
MISSING_RUNTIME = ("Failed to setup app: runtime error: Could not find the webview runtime, "
                   "make sure it is installed")
LINK = "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"
CONTENT = ("Could not find the WebView2 Runtime.\n\n"
           f'Make sure it is installed or download it from <A href="{LINK}">{LINK}</A>\n\n'
           "You may have it installed on another user account, but it is not available for "
           "this one.\n")


def failure_messages(stderr):
    """The message line of each failure report."""
    lines = stderr.splitlines()
    return [lines[i + 1] for i, line in enumerate(lines[:-1]) if " failed at " in line]


def read_text(path):
    """The file's text without surrounding white space, or None while there is none."""
    try:
        with open(path) as f:
            return f.read().strip() or None
    except FileNotFoundError:
        return None


class MissingRuntimeTest(unittest.TestCase):
    def setUp(self):
        self.x = x11.Display()

    def tearDown(self):
        self.x.close()

    def read_dialog(self, run):
        result = run.probe(PROBE, "texts", "Error")
        self.assertEqual(result.returncode, 0, "no dialog of this run found by the probe")
        return json.loads(result.stdout.decode("utf-8"))

    def test_dialog_stays_until_dismissed_then_status_101(self):
        env = wine_program.wine_env()
        cases = (
            # No loader beside the program; dismissed with the keyboard.
            ("no loader", None, {}, "key"),
            # A loader that finds no runtime; dismissed as a window manager closes windows.
            ("no runtime", LOADER, {"LUMETA_FAKE_WEBVIEW2_FAIL": "version"}, "close"),
        )
        for name, loader, extra, dismiss in cases:
            with self.subTest(name), Run(PROGRAM, WORK, loader, env, extra) as run:
                dialog = run.wait_window(self.x, "Error")
                shown = self.read_dialog(run)
                self.assertEqual(shown["texts"], [CONTENT, "OK"])
                self.assertFalse(shown["owner"])
                self.assertTrue(run.running(), "the program ended while its dialog was open")

                if dismiss == "key":
                    subprocess.run(["xdotool", "key", "--window", str(dialog.id), "Return"],
                                   check=True, timeout=60)
                else:
                    self.x.request_close(dialog)
                status, stderr = run.finish()
                self.assertEqual(status, 101, stderr)
                self.assertEqual(failure_messages(stderr), [MISSING_RUNTIME], stderr)
                # Of the program's windows, only the dialog was ever shown.
                steps = [(e["event"], e.get("title")) for e in run.events()]
                self.assertEqual(steps, [("version", None), ("window_shown", "Error")]
                                 if loader else [])

    def test_link_opens_with_the_default_handler_and_the_dialog_stays(self):
        # A prefix of its own whose handler for https addresses writes down what it was given.
        env = wine_program.wine_env(os.path.join(WORK, "wineprefix-link"))
        opened = os.path.join(WORK, "opened-link.txt")
        if os.path.exists(opened):
            os.remove(opened)
        handler = rf"C:\windows\system32\cmd.exe /c echo %1>{wine_program.dos_path(opened)}"
        subprocess.run([wine_program.WINE, "reg", "add",
                        r"HKLM\Software\Classes\https\shell\open\command", "/ve", "/d",
                        handler, "/f"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        with Run(PROGRAM, WORK, None, env) as run:
            dialog = run.wait_window(self.x, "Error")
            # The link follows the OK button in the tab order.
            for key in ("Tab", "Return"):
                subprocess.run(["xdotool", "key", "--window", str(dialog.id), key], check=True,
                               timeout=60)
            self.assertEqual(wine_program.wait_for(lambda: read_text(opened), "the link handler"),
                             LINK)
            self.assertTrue(run.running())
            self.assertEqual(run.probe(PROBE, "texts", "Error").returncode, 0,
                             "the dialog closed on the link click")
            self.x.request_close(dialog)
            status, stderr = run.finish()
            self.assertEqual(status, 101, stderr)
            self.assertEqual(failure_messages(stderr), [MISSING_RUNTIME], stderr)

    def test_profile_folder_that_cannot_be_created_fails_before_the_dialog(self):
        # A prefix of its own: a file in the way of the profile folder would break other runs.
        env = wine_program.wine_env(os.path.join(WORK, "wineprefix"))
        blocker = os.path.join(wine_program.local_app_data(env), IDENTIFIER)
        if os.path.isdir(blocker):
            os.rmdir(blocker)
        with open(blocker, "w") as f:
            f.write("not a folder\n")
        # The program ends on its own: no dialog waits for the user. With a runtime, the
        # stand-in watches the program's windows: none is ever shown.
        for name, loader in (("no loader", None), ("runtime", LOADER)):
            with self.subTest(name), Run(PROGRAM, WORK, loader, env) as run:
                status, stderr = run.finish()
                self.assertEqual(status, 101, stderr)
                messages = failure_messages(stderr)
                self.assertEqual(len(messages), 1, stderr)
                # The system's description of ERROR_ALREADY_EXISTS from creating the folder.
                self.assertTrue(messages[0].startswith("Failed to setup app: "), messages)
                self.assertTrue(messages[0].endswith(" (error 183)"), messages)
                self.assertTrue(os.path.isfile(blocker))
                steps = [e["event"] for e in run.events()]
                self.assertEqual(steps, ["version"] if loader else [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
