#!/usr/bin/env python3
"""The Linux program under Xvfb: its window, its profile folder, closing, and set-up failures.

usage: test_window.py <lumeta executable> <run_events executable>
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import x11  # noqa: E402

LUMETA, RUN_EVENTS = sys.argv[1], sys.argv[2]
TITLE = "露米塔"
IDENTIFIER = "com.kestrum.lumeta.desktop"


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.home = self.tmp.name
        self.env = {"HOME": self.home, "XDG_DATA_HOME": os.path.join(self.home, "a", "b"),
                    "XDG_CACHE_HOME": os.path.join(self.home, "cache")}
        self.x = x11.Display()
        self.procs = x11.Processes()

    def tearDown(self):
        self.procs.kill_all()
        self.x.close()
        self.tmp.cleanup()

    def start(self, argv, env=None, **kwargs):
        return self.procs.start(argv, {**self.env, **(env or {})}, **kwargs)

    def finish(self, proc, deadline=60):
        out, err = proc.communicate(timeout=deadline)
        return proc.returncode, out.decode(), err.decode()

    def test_window_opens_centred_at_its_size_and_closing_ends_with_zero(self):
        # Command-line arguments change nothing.
        proc = self.start([LUMETA, "--width", "10", "--title", "other"])
        window = self.x.wait_for_window(TITLE, pid=proc.pid)
        x, y, width, height = x11.wait_for(
            lambda: (g := self.x.geometry(window))[2:] == (1280, 820) and g, what="client size")
        screen_w, screen_h = self.x.screen_size()
        # Without a window manager the work area is the whole screen and there is no frame.
        self.assertEqual((x, y), ((screen_w - 1280) // 2, (screen_h - 820) // 2))
        self.assertEqual(self.x.min_size(window), (380, 620))
        self.assertTrue(os.path.isdir(os.path.join(self.env["XDG_DATA_HOME"], IDENTIFIER)))
        self.x.request_close(window)
        status, _, err = self.finish(proc)
        self.assertEqual(status, 0, err)
        self.assertNotIn("failed at", err)

    def test_run_events_come_in_order_and_the_exit_event_precedes_status_zero(self):
        proc = self.start([RUN_EVENTS])
        window = self.x.wait_for_window(TITLE, pid=proc.pid)
        self.x.request_close(window)
        status, out, err = self.finish(proc)
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), ["ready", "close requested main", "destroyed main",
                                            "exit requested", "exit 0"])

    def read_only_folder(self, folder, argv):
        """`argv` run so that the existing `folder` cannot be written, or None where this
        machine cannot arrange that."""
        if os.geteuid() != 0:
            os.chmod(folder, 0o555)
            return argv
        # Root writes through any permission: mount a read-only file system on the folder, in
        # a mount namespace of the program's own.
        wrapper = ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                   'mount -t tmpfs -o ro tmpfs "$0" && exec "$@"', folder]
        if subprocess.run(wrapper + ["true"], capture_output=True).returncode != 0:
            return None
        return wrapper + argv

    def test_unusable_profile_folder_ends_with_101_before_any_window(self):
        blocker = os.path.join(self.home, "not-a-folder")
        with open(blocker, "w") as f:
            f.write("a file where a folder belongs")
        not_utf8 = os.fsdecode(os.path.join(self.home.encode(), b"caf\xe9"))
        read_only = os.path.join(self.home, "ro")
        os.makedirs(os.path.join(read_only, IDENTIFIER))
        not_utf8_message = r"the profile folder's path is not valid UTF-8: [^\n]*caf\ufffd/"
        # A symbolic link in the profile folder's own place that points at itself.
        looping = os.path.join(self.home, "loop")
        os.makedirs(looping)
        os.symlink(IDENTIFIER, os.path.join(looping, IDENTIFIER))
        cases = [
            ("cannot be created", {"XDG_DATA_HOME": blocker}, r"[^\n]*\(error \d+\)"),
            ("symbolic link loop", {"XDG_DATA_HOME": looping},
             r"Too many levels of symbolic links \(error 40\)"),
            ("data home not UTF-8", {"XDG_DATA_HOME": not_utf8},
             not_utf8_message + re.escape(IDENTIFIER)),
            ("home not UTF-8", {"HOME": not_utf8, "XDG_DATA_HOME": ""},
             not_utf8_message + r"\.local/share/" + re.escape(IDENTIFIER)),
            ("read-only", {"XDG_DATA_HOME": read_only},
             r"the profile folder [^\n]*/ro/" + re.escape(IDENTIFIER) +
             r" cannot be written: [^\n]*\(error (13|30)\)"),
        ]
        for name, env, description in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as cwd, \
                    x11.PrivateDisplay() as screen:
                argv = [LUMETA]
                if name == "read-only":
                    argv = self.read_only_folder(os.path.join(read_only, IDENTIFIER), argv)
                    if argv is None:
                        self.skipTest("no way to make a read-only folder on this machine")
                x = x11.Display(screen.name)
                watch = x11.MapWatch(x)
                proc = self.start(argv, {**env, "DISPLAY": screen.name}, cwd=cwd)
                status, _, err = self.finish(proc)
                mapped = watch.mapped()
                x.close()
                self.assertEqual(status, 101, err)
                self.assertRegex(err, r"\nthread 'main' \(1\) failed at [^\n]+:\d+:\d+:\n"
                                      r"Failed to setup app: " + description + r"\n")
                self.assertEqual(mapped, [], "a window was shown")
                self.assertEqual(os.listdir(cwd), [], "the engine wrote into the working folder")
                # Nothing is created for a path that was refused.
                self.assertFalse(os.path.exists(not_utf8), "the refused folder was created")

    def test_shell_setup_error_ends_with_101(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(self.env)
        proc = subprocess.run([LUMETA], env=env, capture_output=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        err = proc.stderr.decode()
        self.assertEqual(proc.returncode, 101, err)
        self.assertRegex(err, r"^\nthread 'main' \(1\) failed at shell/src/main/run_shell.cpp:"
                              r"\d+:\d+:\nerror while running lumeta: [^\n]+\nnote: [^\n]+\n$")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
