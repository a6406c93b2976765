"""Runs lumeta.exe under Wine for the Windows tests.

Each run gets a fresh folder with its own copy of the program (and, when given, the stand-in
WebView2Loader.dll beside it), so that runs never share a loader and a run's windows can be told
apart by process. The stand-in's log is read back as a list of events.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "e2e"))
import x11  # noqa: E402  (the X helpers that the Linux end-to-end tests use too)

WINE = "/usr/lib/wine/wine64"
# What the stand-in logs when the program misuses it: a call that reached a method the program has
# no reason to call (usually a slot out of place on one side), a call off the UI thread, a deferral
# completed twice or let go without being completed.
COMPLAINTS = ("unexpected_call", "off_thread", "deferral_completed_again", "deferral_dropped")
WINESERVER = "/usr/lib/wine/wineserver"
DEADLINE = 120.0


def dos_path(path):
    """Wine's name for a host path (the host root is drive Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_env(prefix=None):
    env = dict(os.environ)
    env["WINEDEBUG"] = "-all"
    env["WINEPREFIX"] = prefix or env.get("WINEPREFIX") or os.path.join(
        SOURCE_ROOT, "build", "wineprefix")
    ensure_prefix(env)
    return env


def ensure_prefix(env):
    if os.path.isdir(os.path.join(env["WINEPREFIX"], "drive_c")):
        return
    subprocess.run([WINE, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    subprocess.run([WINESERVER, "-w"], env=env, timeout=600)


def local_app_data(env):
    """The prefix's folder for local application data, as the host sees it."""
    users = os.path.join(env["WINEPREFIX"], "drive_c", "users")
    user = next(name for name in sorted(os.listdir(users)) if name != "Public")
    return os.path.join(users, user, "AppData", "Local")


def wait_for(predicate, what, deadline=DEADLINE):
    return x11.wait_for(predicate, deadline=deadline, what=what)


class Run:
    """One start of the program; use as a context manager so that a failed check never leaves the
    process behind."""

    def __init__(self, program, work, loader=None, env=None, extra_env=None):
        os.makedirs(work, exist_ok=True)
        self.folder = tempfile.mkdtemp(prefix="run-", dir=work)
        self.exe = os.path.join(self.folder, os.path.basename(program))
        shutil.copy(program, self.exe)
        if loader:
            shutil.copy(loader, os.path.join(self.folder, "WebView2Loader.dll"))
        self.log = os.path.join(self.folder, "webview2.log")
        self.env = dict(env or wine_env())
        self.env["LUMETA_FAKE_WEBVIEW2_LOG"] = dos_path(self.log)
        self.env.update(extra_env or {})
        self.stderr_path = os.path.join(self.folder, "stderr.txt")
        self.stdout_path = os.path.join(self.folder, "stdout.txt")
        self._stderr = open(self.stderr_path, "wb")
        self._stdout = open(self.stdout_path, "wb")
        self.proc = subprocess.Popen([WINE, self.exe], cwd=self.folder, env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=self._stdout,
                                     stderr=self._stderr)

    def __enter__(self):
        return self

    def __exit__(self, failure, *_):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._stderr.close()
        self._stdout.close()
        if failure is not None:  # a failed run's folder stays for a look
            return
        complaints = [e for e in self.events() if e["event"] in COMPLAINTS]
        if complaints:
            raise AssertionError(f"the stand-in runtime complained ({self.folder}): {complaints}")
        shutil.rmtree(self.folder, ignore_errors=True)

    def events(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.endswith("\n")]

    def wait_event(self, name, count=1):
        def found():
            matching = [e for e in self.events() if e["event"] == name]
            if len(matching) >= count:
                return matching
            if self.proc.poll() is not None:
                raise AssertionError(f"the program ended ({self.proc.returncode}) before "
                                     f"{name!r}:\n{self.stderr()}")
            return None
        return wait_for(found, f"event {name!r}")

    def wait_window(self, display, title):
        return display.wait_for_window(title, deadline=DEADLINE, pid=self.proc.pid)

    def probe(self, probe, action, title):
        """Runs window_probe.exe on this run's window titled `title`."""
        return subprocess.run([WINE, probe, action, title, dos_path(self.exe)], env=self.env,
                              capture_output=True, timeout=DEADLINE)

    def running(self):
        return self.proc.poll() is None

    def finish(self, deadline=DEADLINE):
        """Waits for the end; returns (exit status, standard error)."""
        code = self.proc.wait(timeout=deadline)
        return code, self.stderr()

    def stdout_lines(self):
        """What the program printed so far, line by line."""
        self._stdout.flush()
        with open(self.stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def stderr(self):
        self._stderr.flush()
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()
