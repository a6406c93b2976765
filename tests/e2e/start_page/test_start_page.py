#!/usr/bin/env python3
"""The Linux program with its online home on a loopback server: probe, hand-over, failure, retry,
and a sign-in that survives a restart wherever the web view's data folder is found.

usage: test_start_page.py <program built with the loopback online home> <port>
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import x11  # noqa: E402
from loopback import LoopbackServer  # noqa: E402

PROGRAM, PORT = os.path.abspath(sys.argv[1]), int(sys.argv[2])
TITLE = "露米塔"
IDENTIFIER = "com.kestrum.lumeta.desktop"
BUTTON_RGB = (0xF2, 0xA6, 0x5A)


def is_navigation(headers):
    return "text/html" in headers.get("Accept", "")


class OnlineHome(LoopbackServer):
    """The online home's stand-in: a page, and on every answer a cookie that may go along with
    requests from other sites."""

    def __init__(self):
        super().__init__(PORT, self.respond)

    @staticmethod
    def respond(method, path, headers, body):
        extra = [("Content-Type", "text/html"),
                 ("Set-Cookie", "session=signed-in; Max-Age=86400; Path=/; SameSite=None")]
        return 200, extra, b"<!doctype html><title>online home</title><p>home"

    def seen(self):
        return [(path, headers) for _, path, headers, _ in super().seen()]


class StartPageTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.env = {"HOME": self.tmp.name, "XDG_DATA_HOME": os.path.join(self.tmp.name, "data"),
                    "XDG_CACHE_HOME": os.path.join(self.tmp.name, "cache"),
                    "no_proxy": "127.0.0.1", "NO_PROXY": "127.0.0.1"}
        self.x = x11.Display()
        self.home = None
        self.proc = None

    def tearDown(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.home:
            self.home.stop()
        self.x.close()
        self.tmp.cleanup()

    def run_program(self, argv=(PROGRAM,), env=None, cwd=None):
        self.proc = x11.start(list(argv), env or self.env, cwd=cwd)
        return self.x.wait_for_window(TITLE, pid=self.proc.pid)

    def close_program(self, window):
        self.x.request_close(window)
        _, err = self.proc.communicate(timeout=60)
        self.assertEqual(self.proc.returncode, 0, err.decode())

    def wait_for_hand_over(self, after=0):
        """Waits until the online home has been navigated to (after the first `after` requests)."""
        x11.wait_for(lambda: any(is_navigation(h) for _, h in self.home.seen()[after:]),
                     what="the navigation to the online home")

    def button_centre(self, window):
        """The retry button's centre in window coordinates, if it is shown."""
        g = window.get_geometry()
        image = window.get_image(0, 0, g.width, g.height, 2, 0xFFFFFFFF)  # ZPixmap
        data, xs, ys = image.data, [], []
        stride = len(data) // g.height
        for y in range(0, g.height, 2):
            row = y * stride
            for x in range(0, g.width, 2):
                b, gr, r = data[row + 4 * x], data[row + 4 * x + 1], data[row + 4 * x + 2]
                if abs(r - BUTTON_RGB[0]) < 6 and abs(gr - BUTTON_RGB[1]) < 6 and \
                        abs(b - BUTTON_RGB[2]) < 6:
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 50:
            return None
        return ((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)

    def test_probe_then_navigation_and_sign_in_survives_restart(self):
        self.home = OnlineHome()
        window = self.run_program()
        self.wait_for_hand_over()
        requests = self.home.seen()
        self.assertGreaterEqual(len(requests), 2, requests)
        (probe_path, probe), (nav_path, navigation) = requests[0], requests[1]
        self.assertEqual((probe_path, nav_path), ("/app/", "/app/"))
        self.assertFalse(is_navigation(probe), probe)
        self.assertTrue(is_navigation(navigation), navigation)
        self.assertNotIn("Cookie", probe)
        self.assertIn("no-cache", probe.get("Cache-Control", "") + probe.get("Pragma", ""))
        self.close_program(window)

        # After a restart the cookie that the online home set goes with the navigation, never
        # with the probe.
        before = len(self.home.seen())
        window = self.run_program()
        self.wait_for_hand_over(before)
        (_, probe), (_, navigation) = self.home.seen()[before:before + 2]
        self.assertFalse(is_navigation(probe), probe)
        self.assertNotIn("Cookie", probe)
        self.assertTrue(is_navigation(navigation), navigation)
        self.assertIn("session=signed-in", navigation.get("Cookie", ""))
        self.close_program(window)

    def with_password_entry(self, home, argv):
        """`argv` run as root whose password entry has `home` as its home, or who has no entry
        when `home` is None (files of the test's own over /etc/passwd and /etc/nsswitch.conf,
        which looks in that file alone, in namespaces of the program's own); None where this
        machine cannot arrange that."""
        passwd = os.path.join(self.tmp.name, "passwd")
        with open(passwd, "w") as f:
            f.write(f"root:x:0:0:root:{home}:/bin/sh\n" if home else
                    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n")
        nsswitch = os.path.join(self.tmp.name, "nsswitch.conf")
        with open(nsswitch, "w") as f:
            f.write("passwd: files\ngroup: files\n")
        wrapper = ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                   'mount --bind "$0" /etc/passwd && mount --bind "$1" /etc/nsswitch.conf && '
                   'shift && exec "$@"', passwd, nsswitch]
        if subprocess.run(wrapper + ["true"], capture_output=True).returncode != 0:
            return None
        return wrapper + argv

    def test_sign_in_survives_a_restart_wherever_the_data_folder_is_found(self):
        home = os.path.join(self.tmp.name, "home")
        entry_home = os.path.join(self.tmp.name, "entry-home")
        profile = os.path.join(".local", "share", IDENTIFIER)
        # (case, environment, password entry's home or None for no entry, where the cookies go)
        cases = [
            ("ordinary HOME", {"HOME": home}, entry_home, os.path.join(home, profile)),
            ("relative HOME", {"HOME": "home"}, entry_home, os.path.join(entry_home, profile)),
            ("HOME unset", {"HOME": None}, entry_home, os.path.join(entry_home, profile)),
            # No folder at all: the engine's own default place, which the relative HOME puts
            # into the working folder.
            ("no folder", {"HOME": "home"}, None, os.path.join("home", ".local", "share", "*")),
        ]
        self.home = OnlineHome()
        for name, env, entry, cookies in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as cwd:
                shutil.rmtree(home, ignore_errors=True)
                shutil.rmtree(entry_home, ignore_errors=True)
                argv = self.with_password_entry(entry, [PROGRAM])
                if argv is None:
                    self.skipTest("no way to give the program a password entry of its own")
                # The desktop session's own folders, so that only the web view's data are
                # looked for.
                env = {**env, "XDG_DATA_HOME": None, "XDG_CACHE_HOME": None,
                       "XDG_RUNTIME_DIR": os.path.join(self.tmp.name, "runtime"),
                       "no_proxy": "127.0.0.1", "NO_PROXY": "127.0.0.1"}
                os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
                cookie = []
                for _ in range(2):
                    before = len(self.home.seen())
                    window = self.run_program(argv, env, cwd)
                    self.wait_for_hand_over(before)
                    navigation = [h for _, h in self.home.seen()[before:] if is_navigation(h)][0]
                    cookie.append(navigation.get("Cookie", ""))
                    self.close_program(window)
                self.assertNotIn("session=signed-in", cookie[0])
                self.assertIn("session=signed-in", cookie[1])
                self.assertTrue(glob.glob(os.path.join(cwd, cookies, "cookies.sqlite")),
                                f"no cookies in {cookies}")
                if name != "no folder":
                    self.assertEqual(os.listdir(cwd), [], "written into the working folder")

    def test_unreachable_home_shows_failure_and_retry_hands_over(self):
        window = self.run_program()
        centre = x11.wait_for(lambda: self.button_centre(window), what="the retry button shown")
        self.home = OnlineHome()
        # A click that a busy machine delivers before the page takes input is lost; the button
        # then stays, and is clicked again.
        for _ in range(6):
            pos = window.translate_coords(self.x.root, 0, 0)
            subprocess.run(["xdotool", "mousemove", str(centre[0] - pos.x),
                            str(centre[1] - pos.y), "click", "1"], check=True)
            try:
                x11.wait_for(lambda: any(is_navigation(h) for _, h in self.home.seen()),
                             deadline=10.0, what="the navigation to the online home")
                break
            except AssertionError:
                centre = self.button_centre(window) or centre
        self.wait_for_hand_over()
        requests = self.home.seen()
        self.assertFalse(is_navigation(requests[0][1]), requests)
        self.assertTrue(any(is_navigation(h) for _, h in requests[1:]), requests)
        self.close_program(window)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
