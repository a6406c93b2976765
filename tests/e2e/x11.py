"""Small helpers for tests that drive programs on an X display (Xvfb, no window manager)."""
import os
import subprocess
import time

from Xlib import X, Xatom, display, protocol


class Display:
    def __init__(self, name=None):
        self.d = display.Display(name)
        self.root = self.d.screen().root
        self.atom = lambda name: self.d.intern_atom(name)

    def close(self):
        self.d.close()

    def windows(self):
        """Top-level windows that are mapped, with their titles."""
        found = []
        for w in self.root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                found.append((w, self.title(w)))
            except Exception:  # a window that went away meanwhile
                continue
        return found

    def title(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        if prop is not None:
            value = prop.value
            return value.decode("utf-8") if isinstance(value, bytes) else value
        name = window.get_wm_name()
        return name.decode("latin-1") if isinstance(name, bytes) else name

    def wait_for_window(self, title, deadline=60.0, pid=None):
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            for w, t in self.windows():
                if t == title and (pid is None or self.pid(w) in (None, pid)):
                    return w
            time.sleep(0.1)
        raise AssertionError(f"no window titled {title!r} within {deadline}s")

    def pid(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
        return int(prop.value[0]) if prop is not None else None

    def geometry(self, window):
        """(x, y, width, height) of the window's client area in root coordinates."""
        g = window.get_geometry()
        pos = window.translate_coords(self.root, 0, 0)
        return (-pos.x, -pos.y, g.width, g.height)

    def min_size(self, window):
        hints = window.get_wm_normal_hints()
        if hints is None or not (hints.flags & 16):  # PMinSize
            return None
        return (hints.min_width, hints.min_height)

    def request_close(self, window):
        """What a window manager sends when the user closes the window."""
        wm_protocols = self.atom("WM_PROTOCOLS")
        event = protocol.event.ClientMessage(
            window=window, client_type=wm_protocols,
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=0)
        self.d.flush()

    def screen_size(self):
        s = self.d.screen()
        return (s.width_in_pixels, s.height_in_pixels)


class PrivateDisplay:
    """An Xvfb of the test's own, on a free display number, for a `with` block: nothing else
    draws on it, so every window mapped there is the test's. It does not reset between clients."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.proc.kill()
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()
        return False


class MapWatch:
    """Records every top-level window mapped on `display` from its creation on."""

    def __init__(self, display):
        self.x = display
        self.x.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.d.sync()

    def mapped(self):
        """The windows mapped so far (a round trip first, so that nothing is still on its way)."""
        self.x.d.sync()
        found = []
        while self.x.d.pending_events():
            event = self.x.d.next_event()
            if event.type == X.MapNotify:
                found.append(event.window.id)
        return found


def wait_for(predicate, deadline=60.0, what="condition"):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"{what} not met within {deadline}s")


def start(argv, env_extra=None, **kwargs):
    """Starts `argv` with the environment changed by `env_extra`, where None unsets a name."""
    env = dict(os.environ)
    for name, value in (env_extra or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, **kwargs)


class Processes:
    """The processes a test started, killed at its end if they are still running."""

    def __init__(self):
        self.started = []

    def start(self, argv, env_extra=None, **kwargs):
        proc = start(argv, env_extra, **kwargs)
        self.started.append(proc)
        return proc

    def kill_all(self):
        for proc in self.started:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


class Program:
    """A program with a window on the display, for a `with` block: started, its window found,
    closed as the user would close it, and killed at the end if it is still running."""

    def __init__(self, display, argv, env_extra=None, title="露米塔"):
        self.display, self.argv, self.env_extra, self.title = display, argv, env_extra, title
        self.proc = None
        self.window = None

    def __enter__(self):
        self.proc = start(self.argv, self.env_extra)
        self.window = self.display.wait_for_window(self.title, pid=self.proc.pid)
        return self

    def close(self, deadline=60):
        """Asks the window to close; returns (exit status, stdout, stderr)."""
        self.display.request_close(self.window)
        out, err = self.proc.communicate(timeout=deadline)
        return self.proc.returncode, out.decode(), err.decode()

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        return False
