"""A private desktop for one computer of the end-to-end test: its own HOME and XDG folders, X
server, window manager, session bus, unlocked keyring and accessibility bus. Nothing of the
machine's user is touched, and two desktops side by side do not meet."""

import os
import signal
import subprocess
import time

from gi.repository import Gio, GLib

from wait import Failure, wait_until


class Desktop:
    def __init__(self, name, root):
        self.name = name
        self.root = root
        self.home = os.path.join(root, "home")
        self.processes = []
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local/state"),
            "XDG_RUNTIME_DIR": os.path.join(root, "run"),
            "XDG_CURRENT_DESKTOP": "GNOME",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TZ": os.environ.get("TZ", "UTC"),
            "NO_AT_BRIDGE": "0",
        }
        # A sanitizer build's options pass through (the test also runs on such a build).
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "ASAN_SYMBOLIZER_PATH"):
            if key in os.environ:
                self.env[key] = os.environ[key]
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.makedirs(self.env[key], mode=0o700, exist_ok=True)

    def log(self, name):
        return open(os.path.join(self.root, name + ".log"), "ab")

    def spawn(self, argv, name, env=None, **kwargs):
        process = subprocess.Popen(argv, env=env or self.env, stdout=self.log(name), stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def start(self):
        # The X server picks a free display number itself and writes it to the pipe; it never resets
        # (a reset when its last client leaves refuses the next one for a moment).
        read_end, write_end = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"],
                   "xvfb", pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise Failure(f"the X server of computer {self.name} did not start (see {self.root}/xvfb.log)")
        self.env["DISPLAY"] = ":" + number.decode().strip()

        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=self.env, capture_output=True, text=True, timeout=15, check=True)
        address, pid = bus.stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.bus_pid = int(pid)
        subprocess.run(["dbus-update-activation-environment", "DISPLAY", "XDG_CURRENT_DESKTOP", "HOME",
                        "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"],
                       env=self.env, check=True, timeout=15)

        # An empty password makes no login collection, and the first secret stored then waits for
        # ever on a hidden prompt: the keyring is unlocked with a password of its own.
        unlock = subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"],
                                input="e2e-keyring-password", env=self.env, capture_output=True, text=True,
                                timeout=15, check=True)
        started = subprocess.run(["gnome-keyring-daemon", "--start", "--components=secrets"], env=self.env,
                                 capture_output=True, text=True, timeout=15, check=True)
        for line in (unlock.stdout + started.stdout).splitlines():
            if "=" in line:
                key, value = line.split("=", 1)
                self.env[key] = value
        wait_until(lambda: self.has_name("org.freedesktop.secrets"), 15,
                   f"the keyring of computer {self.name} is on its bus")

        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi")
        wait_until(lambda: self.has_name("org.a11y.Bus"), 15, f"the accessibility bus of computer {self.name} runs")
        self.spawn(["openbox", "--sm-disable"], "openbox")
        wait_until(self.has_window_manager, 15, f"the window manager of computer {self.name} runs")

    def connection(self):
        return Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def call(self, bus_name, path, interface, method, args, reply):
        connection = self.connection()
        try:
            return connection.call_sync(bus_name, path, interface, method, args, GLib.VariantType(reply),
                                        Gio.DBusCallFlags.NONE, 10000, None).unpack()
        finally:
            connection.close_sync(None)

    def has_name(self, name):
        try:
            return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]
        except GLib.Error:
            return False

    def has_window_manager(self):
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                               text=True, timeout=10)
        return "window id" in probe.stdout

    def keyring_items(self):
        """The labels and attributes of every item of the keyring (never a secret)."""
        service = "org.freedesktop.secrets"
        prop = lambda path, interface, name: self.call(
            service, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (interface, name)), "(v)")[0]
        items = []
        for collection in prop("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Collections"):
            for item in prop(collection, "org.freedesktop.Secret.Collection", "Items"):
                items.append((prop(item, "org.freedesktop.Secret.Item", "Label"),
                              dict(prop(item, "org.freedesktop.Secret.Item", "Attributes"))))
        return items

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True, timeout=30)

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
        # What the bus started for this desktop (the keyring, the accessibility registry) ends by
        # its process id, then the bus itself.
        for pid in self.bus_clients():
            _kill(pid)
        if getattr(self, "bus_pid", None):
            _kill(self.bus_pid)

    def bus_clients(self):
        if "DBUS_SESSION_BUS_ADDRESS" not in self.env:
            return []
        pids = set()
        try:
            names = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                              None, "(as)")[0]
            for name in names:
                if not name.startswith(":"):
                    continue
                try:
                    pids.add(self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0])
                except GLib.Error:
                    pass
        except GLib.Error:
            return []
        pids.discard(os.getpid())
        return sorted(pids)


def _kill(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
