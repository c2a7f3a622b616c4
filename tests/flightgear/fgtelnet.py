"""FlightGear's property interface (its --telnet port), for the live test
and for flying the recorded approach."""
import socket
import time


class Props:
    def __init__(self, port, host="127.0.0.1", timeout=5.0):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.buf = b""
        self._send("data")  # raw mode: no prompts, get answers the bare value

    def _send(self, line):
        self.sock.sendall(line.encode() + b"\r\n")

    def set(self, path, value):
        self._send(f"set {path} {value}")

    def get(self, path):
        self._drain()
        self._send(f"get {path}")
        while b"\n" not in self.buf:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("FlightGear closed its property interface")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode(errors="replace").strip()

    def number(self, path, default=0.0):
        try:
            return float(self.get(path))
        except ValueError:
            return default

    def _drain(self):
        # Whatever is still unread answers nothing we asked.
        self.buf = b""
        self.sock.setblocking(False)
        try:
            while self.sock.recv(65536):
                pass
        except BlockingIOError:
            pass
        finally:
            self.sock.settimeout(5.0)

    def close(self):
        self.sock.close()


def wait_props(port, deadline):
    """Connects once FlightGear's property interface answers."""
    while time.time() < deadline:
        try:
            return Props(port)
        except OSError:
            time.sleep(1)
    raise TimeoutError("FlightGear's property interface did not open")
