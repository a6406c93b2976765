"""A loopback HTTP server for tests: records every request and answers through a function; and
a program run on the display while such a server answers."""
import http.server
import tempfile
import threading

import x11


class LoopbackServer:
    """`respond(method, path, headers, body)` returns (status, headers, body bytes)."""

    def __init__(self, port, respond):
        self.requests = []
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def handle_any(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                headers = dict(self.headers.items())
                with server.lock:
                    server.requests.append((self.command, self.path, headers, body))
                status, extra, payload = respond(self.command, self.path, headers, body)
                self.send_response(status)
                for name, value in extra:
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(payload)))
                self.end_headers()
                self.wfile.write(payload)

            do_GET = do_POST = handle_any

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def seen(self):
        with self.lock:
            return list(self.requests)

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def run_with_server(program, port, respond, until, what, deadline=60.0, env=None):
    """Serves `respond` on `port` while `program` runs on the display with a fresh HOME (and
    `env`), until `until()` holds; then closes its window as the user would. Returns (status,
    stdout, stderr)."""
    server = LoopbackServer(port, respond)
    display = x11.Display()
    try:
        with tempfile.TemporaryDirectory() as home, x11.Program(
                display, [program],
                dict(env or {}, HOME=home, XDG_DATA_HOME=home + "/data")) as running:
            x11.wait_for(until, deadline=deadline, what=what)
            return running.close()
    finally:
        server.stop()
        display.close()
