#!/usr/bin/env python3
"""lumeta.exe under Wine with the stand-in WebView2 loader: the window, the web view's set-up, the
local origin's answer, the bridge's messages, resizing, closing, and web views that the runtime
refuses to create.

usage: test_window.py <lumeta.exe> <stand-in WebView2Loader.dll> <window_probe.exe> <work folder>
                      <run_events.exe>
"""
import os
import shutil
import subprocess
import sys
import unittest

import wine_program
from wine_program import Run, wait_for, x11

PROGRAM, LOADER, PROBE, WORK, RUN_EVENTS = sys.argv[1:6]
TITLE = "露米塔"
IDENTIFIER = "com.kestrum.lumeta.desktop"
ARGUMENTS = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
ORIGIN = "http://lumeta.localhost"
# The calling document's token in the posted calls, as a page's bridge script draws one.
TOKEN = "00112233445566778899aabbccddeeff"
# The settings that the shell holds itself, put before the first navigation.
SETTINGS = {"IsZoomControlEnabled": False, "AreDevToolsEnabled": False,
            "AllowExternalDrop": False}
DROPEFFECT_COPY = 1

WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00080000, 0x00040000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW = 0x00020000, 0x00010000, 0x00000080


def index_of(events, name):
    return next(i for i, e in enumerate(events) if e["event"] == name)


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.env = wine_program.wine_env()
        self.x = x11.Display()

    def tearDown(self):
        self.x.close()

    def assert_geometry(self, window, client, minimum):
        """The client size, the outer window centred in the work area, and the minimum outer size
        that the window gives for the minimum client size."""
        self.assertEqual(window["client"], [0, 0, *client])
        left, top, right, bottom = window["window"]
        work = window["work_area"]
        self.assertLessEqual(abs((left - work[0]) - (work[2] - right)), 1, window)
        self.assertLessEqual(abs((top - work[1]) - (work[3] - bottom)), 1, window)
        frame = (right - left - client[0], bottom - top - client[1])
        limit = window["min_track"]
        self.assertEqual((limit[2] - frame[0], limit[3] - frame[1]), minimum)

    def test_window_web_view_bridge_resize_and_close(self):
        messages = [
            # A call with another key is dropped without an answer.
            '{"key":"0123456789abcdef0123456789abcdef","id":1,"cmd":"plugin:app|version","args":{}}',
            # A call with the run's key is refused (no command is granted) with an answer.
            '{"key":"@KEY@","token":"' + TOKEN + '","id":2,"cmd":"plugin:app|version","args":{}}',
        ]
        # What an earlier run stored in the profile folder stays.
        profile = os.path.join(wine_program.local_app_data(self.env), IDENTIFIER)
        os.makedirs(profile, exist_ok=True)
        earlier = os.path.join(profile, "earlier-run.txt")
        with open(earlier, "w") as f:
            f.write("kept\n")
        with Run(PROGRAM, WORK, LOADER, self.env,
                 {"LUMETA_FAKE_WEBVIEW2_MESSAGE": "\n".join(messages)}) as run:
            # Each event read below is waited for: the root's answer, for one, comes from a worker
            # and may come after the messages were delivered.
            for name, count in (("version", 1), ("environment", 1), ("window_shown", 1),
                                ("controller", 1), ("bounds", 1), ("visible", 1),
                                ("add_filter", 1), ("add_script", 1), ("navigate", 1),
                                ("setting", len(SETTINGS)), ("response", 1),
                                ("message_delivered", 2), ("execute_script", 1)):
                run.wait_event(name, count)
            events = run.events()
            first = {}
            for e in events:
                first.setdefault(e["event"], e)

            # The profile folder, named after the identifier, exists and the environment gets it
            # with the browser arguments; the other options keep their defaults.
            env = first["environment"]
            self.assertTrue(env["user_data_folder"].endswith("\\AppData\\Local\\" + IDENTIFIER),
                            env)
            with open(earlier) as f:
                self.assertEqual(f.read(), "kept\n")
            self.assertEqual(env["browser_folder"], None)
            self.assertEqual(env["arguments"], ARGUMENTS)
            self.assertEqual((env["language"], env["target_version"], env["allow_sso"]),
                             ("", "86.0.616.0", False))
            self.assertTrue(env["query_interface"])
            # The runtime was probed once, before the web view was made.
            self.assertEqual([e["event"] for e in events].count("version"), 1)
            self.assertLess(index_of(events, "version"), index_of(events, "environment"))

            # The window is shown once, when the runtime has made the controller and the web view
            # is set up, and it takes the focus into the web view.
            self.assertEqual([e["title"] for e in events if e["event"] == "window_shown"],
                             [TITLE])
            shown = index_of(events, "window_shown")
            self.assertLess(index_of(events, "add_script"), shown)
            self.assertIn("move_focus", [e["event"] for e in events[shown:]])

            # The window as the controller found it: title, client size, centring in the work
            # area with its frame, minimum client size, styles, not yet shown, its icon.
            w = first["controller"]
            self.assertEqual(w["title"], TITLE)
            self.assert_geometry(w, (1280, 820), (380, 620))
            for bit in (WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX):
                self.assertTrue(w["style"] & bit, hex(bit))
            self.assertFalse(w["ex_style"] & WS_EX_TOOLWINDOW)
            self.assertFalse(w["owner"])
            self.assertFalse(w["visible"] or w["iconic"] or w["zoomed"])
            self.assertTrue(w["big_icon"] and w["small_icon"])
            self.assertTrue(w["sta"])

            # The web view fills the client area, is visible, has the bridge before it navigates
            # to the origin's root, and the origin answers the root with the start page.
            self.assertEqual(first["bounds"]["rect"], [0, 0, 1280, 820])
            self.assertTrue(first["visible"]["visible"])
            self.assertEqual((first["add_filter"]["uri"], first["add_filter"]["context"]),
                             (ORIGIN + "/*", 0))
            self.assertIn("window.chrome.webview.postMessage", first["add_script"]["script"])
            navigate = index_of(events, "navigate")
            for step in ("add_script", "add_filter", "add_web_resource_requested",
                         "add_web_message_received"):
                self.assertLess(index_of(events, step), navigate, step)
            self.assertEqual([e["uri"] for e in events if e["event"] == "navigate"],
                             [ORIGIN + "/"])
            settings = [e for e in events if e["event"] == "setting"]
            self.assertEqual({e["name"]: e["value"] for e in settings}, SETTINGS)
            self.assertEqual(len(settings), len(SETTINGS))
            for setting in settings:
                self.assertLess(events.index(setting), navigate, setting)
            answer = first["response"]
            self.assertEqual((answer["uri"], answer["status"], answer["reason"]),
                             (ORIGIN + "/", 200, "OK"))
            headers = answer["headers"].split("\r\n")
            self.assertIn("Content-Type: text/html", headers)
            self.assertIn("Access-Control-Allow-Origin: " + ORIGIN, headers)
            self.assertTrue(answer["body_head"].lower().startswith("<!doctype html"), answer)

            # Only the call with the run's key is answered: refused, in the page that sent it.
            scripts = [e["script"] for e in events if e["event"] == "execute_script"]
            self.assertEqual(len(scripts), 1, scripts)
            self.assertIn('.answer("' + TOKEN + '",2,false,', scripts[0])
            self.assertIn("not allowed", scripts[0])

            # The X window shows the client area; resizing it moves the web view's bounds, and
            # the client area does not get smaller than the minimum.
            window = run.wait_window(self.x, TITLE)
            opened = self.x.geometry(window)
            self.assertEqual(opened[2:], (1280, 820))
            self.assertEqual(
                [t for w, t in self.x.windows() if self.x.pid(w) == run.proc.pid], [TITLE])
            for size, bounds in (((900, 700), [0, 0, 900, 700]), ((200, 200), [0, 0, 380, 620])):
                window.configure(width=size[0], height=size[1])
                self.x.d.sync()
                wait_for(lambda: [e for e in run.events() if e["event"] == "bounds"][-1]["rect"]
                         == bounds, f"bounds {bounds}")

            # Moving the window tells the web view where it is now (the outer window's corner,
            # the client area's offset from it as when the window opened).
            before = self.x.geometry(window)
            window.configure(x=before[0] + 40, y=before[1] + 30)
            self.x.d.sync()
            corner = [before[0] + 40 - (opened[0] - w["window"][0]),
                      before[1] + 30 - (opened[1] - w["window"][1])]
            wait_for(lambda: any(e["event"] == "parent_moved" and e["window"][:2] == corner
                                 for e in run.events()), f"the web view told of {corner}")

            # Closing the window releases the web view and ends the program with status 0.
            self.x.request_close(window)
            status, stderr = run.finish()
            self.assertEqual(status, 0, stderr)
            self.assertNotIn("failed at", stderr)
            self.assertEqual(run.events()[-1]["event"], "close")

    def test_files_dropped_on_the_web_view_reach_the_shell(self):
        # Dragged by OLE onto the middle of the web view's own window (the runtime's drop target
        # is registered there), with and without the runtime's fourth controller.
        paths = ["C:\\drop\\notes.txt", "Z:\\tmp\\露米塔 file.md"]
        for controller4 in ("present", "absent"):
            with self.subTest(controller4=controller4), \
                    Run(RUN_EVENTS, WORK, LOADER, self.env,
                        {"LUMETA_FAKE_WEBVIEW2_DRAG": "|".join(paths),
                         "LUMETA_FAKE_WEBVIEW2_CONTROLLER4": controller4}) as run:
                done = run.wait_event("drag_done")[0]
                events = run.events()
                self.assertEqual((done["result"], done["effect"]),
                                 (0x40100, DROPEFFECT_COPY), done)  # DRAGDROP_S_DROP
                self.assertNotIn("runtime_drop", [e["event"] for e in events])
                allow = [e["value"] for e in events
                         if e["event"] == "setting" and e["name"] == "AllowExternalDrop"]
                self.assertEqual(allow, [False] if controller4 == "present" else [])
                # The page stays: nothing navigates after the start page.
                self.assertEqual([e["uri"] for e in events if e["event"] == "navigate"],
                                 [ORIGIN + "/"])

                wait_for(lambda: any(l.startswith("drag dropped") for l in run.stdout_lines()),
                         "the shell's dropped event")
                drags = [l for l in run.stdout_lines() if l.startswith("drag ")]
                where = "main at 640,410"
                self.assertEqual(drags[0], f"drag entered {where} {' '.join(paths)}")
                self.assertEqual(drags[-1], f"drag dropped {where} {' '.join(paths)}")
                self.assertTrue(all(l == f"drag over {where}" for l in drags[1:-1]), drags)
                self.x.request_close(run.wait_window(self.x, TITLE))
                status, stderr = run.finish()
                self.assertEqual(status, 0, stderr)

    def assert_clean_end(self, run):
        """Closing the window ends the program with status 0. (That no call from a worker thread
        reached the runtime's objects and that each deferral was completed once are checked at the
        end of every run: see wine_program.COMPLAINTS.)"""
        self.x.request_close(run.wait_window(self.x, TITLE))
        status, stderr = run.finish()
        self.assertEqual(status, 0, stderr)
        self.assertNotIn("failed at", stderr)

    def test_local_origin_requests_are_deferred_and_answered_on_the_ui_thread(self):
        types = {"/app.js": "text/javascript", "/Style.CSS": "text/css",
                 "/a%20b.txt": "text/plain", "/missing": "text/html"}
        types.update({f"/index.html?n={i}": "text/html" for i in range(16)})
        with Run(PROGRAM, WORK, LOADER, self.env,
                 {"LUMETA_FAKE_WEBVIEW2_REQUESTS": "\n".join(ORIGIN + p for p in types)}) as run:
            answers = run.wait_event("response", count=1 + len(types))
            events = run.events()
            self.assertNotIn("no_response", [e["event"] for e in events])
            types["/"] = "text/html"
            self.assertEqual(sorted(a["uri"] for a in answers), sorted(ORIGIN + p for p in types))
            for a in answers:
                with self.subTest(uri=a["uri"]):
                    self.assertEqual((a["status"], a["reason"], a["deferred"]), (200, "OK", True))
                    self.assertEqual(a["headers"].split("\r\n"), [
                        "Access-Control-Allow-Origin: " + ORIGIN,
                        "Content-Type: " + types[a["uri"][len(ORIGIN):]]])
                    self.assertTrue(a["body_head"].startswith("<!doctype html>"), a)
                    self.assertEqual(a["body_length"], answers[0]["body_length"])
            # Every request was held deferred while the first answers came back.
            self.assertEqual(max(a["outstanding"] for a in answers), 1 + len(types) - 1)
            self.assert_clean_end(run)

    def test_closing_while_requests_are_deferred_completes_each_once(self):
        # The window is closed right after the page's requests are made, before any is answered:
        # the program completes every deferral that it holds, each once, before the web view
        # closes (a deferral let go without completion, or completed twice, is a complaint of the
        # stand-in: see wine_program.COMPLAINTS).
        paths = ["/"] + [f"/index.html?n={i}" for i in range(8)]
        with Run(PROGRAM, WORK, LOADER, self.env,
                 {"LUMETA_FAKE_WEBVIEW2_REQUESTS": "\n".join(ORIGIN + p for p in paths[1:]),
                  "LUMETA_FAKE_WEBVIEW2_CLOSE": "requests"}) as run:
            status, stderr = run.finish()
            self.assertEqual(status, 0, stderr)
            self.assertNotIn("failed at", stderr)
            events = run.events()
            names = [e["event"] for e in events]
            closing = names.index("window_closing")
            self.assertEqual(events[closing]["outstanding"], len(paths))
            completed = [e for e in events[closing:] if e["event"] in ("response", "no_response")]
            self.assertEqual(sorted(e["uri"] for e in completed),
                             sorted(ORIGIN + p for p in paths))
            self.assertTrue(all(e["deferred"] for e in completed), completed)
            self.assertEqual(events[-1], {"event": "close", "outstanding": 0})

    def test_requests_that_cannot_be_answered_get_400_without_body(self):
        cases = [
            # (what the runtime refuses, whether the request was deferred, a response at all)
            ("uri", True, True),
            ("response", True, True),
            ("deferral", False, True),
            ("responses", True, False),
        ]
        for failing, deferred, answered in cases:
            with self.subTest(failing=failing), \
                    Run(PROGRAM, WORK, LOADER, self.env,
                        {"LUMETA_FAKE_WEBVIEW2_FAIL": failing}) as run:
                answer = wait_for(lambda: next((e for e in run.events()
                                                if e["event"] in ("response", "no_response")),
                                               None), "the root's answer")
                self.assertEqual((answer["event"], answer["uri"], answer["deferred"]),
                                 ("response" if answered else "no_response", ORIGIN + "/",
                                  deferred))
                if answered:
                    self.assertEqual((answer["status"], answer["reason"], answer["headers"],
                                      answer["body_length"]), (400, "Bad Request", "", 0))
                self.assert_clean_end(run)

    def test_sizes_follow_the_monitor_scale(self):
        # A prefix of its own whose display runs at 120 DPI, a scale of 1.25.
        env = wine_program.wine_env(os.path.join(WORK, "wineprefix-120dpi"))
        subprocess.run([wine_program.WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                        "LogPixels", "/t", "REG_DWORD", "/d", "120", "/f"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        # A missing profile folder is made before the web view starts.
        profile = os.path.join(wine_program.local_app_data(env), IDENTIFIER)
        shutil.rmtree(profile, ignore_errors=True)
        with Run(PROGRAM, WORK, LOADER, env) as run:
            run.wait_event("environment")
            self.assertTrue(os.path.isdir(profile))
            self.assert_geometry(run.wait_event("controller")[0], (1600, 1025), (475, 775))
            self.x.request_close(run.wait_window(self.x, TITLE))
            status, stderr = run.finish()
            self.assertEqual(status, 0, stderr)

    def test_quit_message_ends_with_zero_and_releases_the_web_view(self):
        with Run(PROGRAM, WORK, LOADER, self.env) as run:
            run.wait_event("response")
            # A quit message with another code, from another process.
            self.assertEqual(run.probe(PROBE, "quit", TITLE).returncode, 0)
            status, stderr = run.finish()
            self.assertEqual(status, 0, stderr)
            self.assertNotIn("failed at", stderr)
            self.assertEqual(run.events()[-1]["event"], "close")

    def test_web_view_that_the_runtime_refuses_is_fatal_and_no_window_is_ever_mapped(self):
        prefix = "Failed to setup app: runtime error: failed to create webview: "
        # A display of the test's own, so that every window mapped there is the program's, and a
        # prefix used with no other display, whose server is ended before the display goes.
        env = wine_program.wine_env(os.path.join(WORK, "wineprefix-own-display"))
        screen = x11.PrivateDisplay().__enter__()
        env["DISPLAY"] = screen.name
        x = x11.Display(screen.name)

        def end_display():
            subprocess.run([wine_program.WINESERVER, "-k"], env=env, timeout=60)
            x.close()
            screen.__exit__(None, None, None)
        self.addCleanup(end_display)
        watch = x11.MapWatch(x)
        for failing, code in (("environment", "(0x80070002)"), ("controller", "(0x80070005)")):
            with self.subTest(failing=failing), \
                    Run(PROGRAM, WORK, LOADER, env, {"LUMETA_FAKE_WEBVIEW2_FAIL": failing}) as run:
                status, stderr = run.finish()
                self.assertEqual(watch.mapped(), [], "a window was mapped")
                self.assertEqual(status, 101, stderr)
                lines = stderr.splitlines()
                message = next((l for l in lines if l.startswith(prefix)), None)
                self.assertIsNotNone(message, stderr)
                self.assertTrue(message.endswith(code), message)
                self.assertGreater(len(message), len(prefix + code) + 1, message)
                self.assertEqual(sum("failed at" in l for l in lines), 1, stderr)
                self.assertNotIn("navigate", [e["event"] for e in run.events()])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
