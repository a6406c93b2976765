#!/usr/bin/env python3
"""What the user's input does to the Linux program's window, each test on a display of its own:
zoom keys leave the page as it is, a file dragged from another program onto the window reaches
the shell's drag events, never the page, while a dragged web address raises none, a drag inside
the page stays the page's own, and the page's context menu offers no inspector.

usage: test_input.py <run_events built with input_probe.html as its page> <drag_source.py>
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import x11  # noqa: E402

PROGRAM, DRAG_SOURCE = sys.argv[1], sys.argv[2]
TITLE = "露米塔"
WHITE, BLUE = (0xFF, 0xFF, 0xFF), (0x30, 0x60, 0xC0)
FLIPS = [(0x20, 0xA0, 0x40), (0xE0, 0x80, 0x20)]  # green, orange: the page's answer to a key
PURPLE = (0x80, 0x40, 0xC0)  # the box dropped after a drag inside the page
BOX = (200, 200)


class Lines:
    """A program's standard output, collected line by line as it arrives."""

    def __init__(self, stream):
        self.lines = []
        self.thread = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.thread.start()

    def read(self, stream):
        for line in stream:
            self.lines.append(line.decode().rstrip("\n"))


class InputTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.screen = x11.PrivateDisplay().__enter__()
        self.x = x11.Display(self.screen.name)
        self.env = {"DISPLAY": self.screen.name, "HOME": self.tmp.name,
                    "XDG_DATA_HOME": os.path.join(self.tmp.name, "data"),
                    "XDG_CACHE_HOME": os.path.join(self.tmp.name, "cache")}
        self.procs = x11.Processes()

    def tearDown(self):
        self.procs.kill_all()
        self.x.close()
        self.screen.__exit__(None, None, None)
        self.tmp.cleanup()

    def start(self, argv):
        return self.procs.start(argv, self.env)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env={**os.environ, **self.env}, check=True)

    def start_program(self):
        proc = self.start([PROGRAM])
        output = Lines(proc.stdout)
        window = self.x.wait_for_window(TITLE, pid=proc.pid)
        self.wait_for_box(window, BLUE)
        return proc, output, window

    def pixels(self, window):
        """The window's pixel colours, counted."""
        g = window.get_geometry()
        image = window.get_image(0, 0, g.width, g.height, 2, 0xFFFFFFFF)  # ZPixmap, BGRX
        data, stride, counts = image.data, len(image.data) // g.height, {}
        for y in range(g.height):
            row = data[y * stride:y * stride + 4 * g.width]
            for x in range(0, len(row), 4):
                rgb = (row[x + 2], row[x + 1], row[x])
                counts[rgb] = counts.get(rgb, 0) + 1
        return counts

    def pixel(self, window, x, y):
        data = window.get_image(x, y, 1, 1, 2, 0xFFFFFFFF).data  # ZPixmap, BGRX
        return (data[2], data[1], data[0])

    def wait_for_box(self, window, colour, deadline=60.0):
        """Waits until the window holds nothing but the white page and the box in `colour` at
        its own size: no zoom, no other view."""
        seen = []

        def shown():
            seen[:] = [self.pixels(window)]
            return set(seen[0]) == {WHITE, colour} and seen[0][colour] == BOX[0] * BOX[1]

        try:
            x11.wait_for(shown, deadline=deadline, what=f"the page alone with its box in {colour}")
        except AssertionError as error:
            raise AssertionError(f"{error}; last seen {sorted(seen[0].items())[:6]}") from None

    def drag_until(self, start, target, landed, what):
        """Drags with the mouse from `start` to `target` (root coordinates) until `landed()`
        holds. Without a window manager such drags land only now and then: at most 8 tries.
        Returns whether one landed."""
        for _ in range(8):
            steps = []
            for fraction in (0.02, 0.1, 0.3, 0.6, 0.9, 1.0):
                x = start[0] + int((target[0] - start[0]) * fraction)
                y = start[1] + int((target[1] - start[1]) * fraction)
                steps += ["mousemove", str(x), str(y), "sleep", "0.15"]
            self.xdotool("mousemove", *map(str, start), "mousedown", "1", "sleep", "0.2",
                         *steps, "mousemove", str(target[0] + 1), str(target[1]), "sleep", "0.3",
                         "mouseup", "1")
            try:
                x11.wait_for(landed, deadline=5, what=what)
                return True
            except AssertionError:
                continue
        return False

    def window_place(self, window):
        return x11.wait_for(lambda: (g := self.x.geometry(window))[2] > 0 and g,
                            what="the window's place")

    def test_zoom_keys_leave_the_page_as_it_is(self):
        proc, _, window = self.start_program()
        self.xdotool("mousemove", "--window", str(window.id), "600", "500")
        self.xdotool("windowfocus", "--sync", str(window.id))
        ctrl_wheel = lambda button: ["keydown", "ctrl", "click", button, "keyup", "ctrl"]  # noqa
        inputs = [
            ("Ctrl+plus", ["key", "ctrl+plus"]),
            ("Ctrl+equal", ["key", "ctrl+equal"]),
            ("Ctrl+keypad plus", ["key", "ctrl+KP_Add"]),
            ("Ctrl+minus", ["key", "ctrl+minus"]),
            ("Ctrl+wheel up", ctrl_wheel("4")),
            ("Ctrl+wheel down", ctrl_wheel("5")),
        ]
        for number, (name, args) in enumerate(inputs):
            with self.subTest(name):
                self.xdotool(*args)
                # The page saw the input: any zoom it caused is on screen by now.
                self.wait_for_box(window, FLIPS[number % 2])
        self.x.request_close(window)
        proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 0)

    def test_files_dragged_from_another_program_reach_the_shell_not_the_page_addresses_nothing(
            self):
        dropped = os.path.join(self.tmp.name, "dropped page.html")
        with open(dropped, "w") as f:  # what the engine would load in place of the page
            f.write("<!doctype html><body style='background:#ff00ff'>dropped</body>")
        # Two buttons: a web address (what a browser's link drag offers), then the file.
        source_proc = self.start([sys.executable, DRAG_SOURCE, "https://example.com/a.html",
                                  dropped])
        source_said = Lines(source_proc.stdout)
        source = self.x.wait_for_window("drag source")
        proc, output, window = self.start_program()
        sx, sy, sw, sh = self.x.geometry(source)
        wx, wy, ww, wh = self.window_place(window)
        address, file = (sx + sw // 2, sy + sh // 4), (sx + sw // 2, sy + 3 * sh // 4)
        target = (wx + ww // 2, wy + wh // 2)
        self.assertFalse(sx <= target[0] < sx + sw and sy <= target[1] < sy + sh)

        # The address: the shell asks for its list over the window, finds no file in it and
        # raises nothing, up to the drag's end.
        self.assertTrue(self.drag_until(
            address, target, lambda: {"asked 0", "ended 0"} <= set(source_said.lines),
            "the address drag's end"), "no drag of the address landed in 8 tries")
        self.assertTrue(self.drag_until(
            file, target, lambda: any(line.startswith("drag dropped ") and line.endswith(dropped)
                                      for line in output.lines), "a drop"),
            "no drag of the file landed in 8 tries")
        drags = [line for line in output.lines if line.startswith("drag ")]
        at = f"at {target[0] - wx + 1},{target[1] - wy} {dropped}"
        self.assertIn(f"drag dropped main {at}", drags)
        for line in drags:
            self.assertRegex(line, r"^drag (entered|over|dropped|left) main( at \d+,\d+)?"
                                   r"( " + re.escape(dropped) + r")?$")
            if " dropped " in line or " entered " in line:
                self.assertTrue(line.endswith(dropped), line)
        landing = drags.index(f"drag dropped main {at}")
        self.assertTrue(any(" entered " in line for line in drags[:landing]), drags)

        # The probe page is still there and saw no drag: it still answers keys with its box.
        self.xdotool("windowfocus", "--sync", str(window.id))
        for colour in FLIPS:
            self.xdotool("key", "a")
            self.wait_for_box(window, colour)
        self.x.request_close(window)
        proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 0)

    def test_drag_inside_the_page_is_the_page_own(self):
        proc, output, window = self.start_program()
        wx, wy, ww, wh = self.window_place(window)
        centre = (ww // 2 + 1, wh // 2)  # where the box is dropped, in the window
        landed = self.drag_until((wx + BOX[0] // 2, wy + BOX[1] // 2), (wx + ww // 2, wy + wh // 2),
                                 lambda: self.pixel(window, *centre) == PURPLE, "a drop in the page")
        self.assertTrue(landed, "no drag inside the page reached the page's drop in 8 tries; "
                        f"last seen {sorted(self.pixels(window).items())[:6]}")
        # The page took its own drop: the box alone, moved; the shell saw no drag.
        self.wait_for_box(window, PURPLE)
        self.assertEqual(self.pixel(window, BOX[0] // 2, BOX[1] // 2), WHITE)
        self.assertEqual([line for line in output.lines if line.startswith("drag ")], [])
        self.x.request_close(window)
        proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 0)

    def test_context_menu_offers_no_inspector(self):
        proc, _, window = self.start_program()
        watch = x11.MapWatch(self.x)
        self.xdotool("windowfocus", "--sync", str(window.id))
        self.xdotool("key", "a")  # a state of the page that a reload undoes
        self.wait_for_box(window, FLIPS[0])
        mapped = []

        def popups():
            mapped.extend(watch.mapped())
            return [w for w in mapped if self.override_redirect(w)]

        self.xdotool("mousemove", "--window", str(window.id), "600", "500", "click", "3")
        x11.wait_for(popups, what="the page's context menu")
        # The menu's last item: the inspector's when the developer extras are on, else the
        # engine's reload, which brings the page back as it was loaded.
        self.xdotool("key", "Up", "Return")
        self.wait_for_box(window, BLUE)
        popups()
        self.assertEqual([w for w in mapped if not self.override_redirect(w)], [])
        self.x.request_close(window)
        proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 0)

    def override_redirect(self, window_id):
        """Whether the window is a popup (a menu), as opposed to a top-level window. A window
        that is gone by now counts as one: an inspector's window stays until it is closed."""
        try:
            window = self.x.d.create_resource_object("window", window_id)
            return bool(window.get_attributes().override_redirect)
        except Exception:  # noqa: BLE001
            return True


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
