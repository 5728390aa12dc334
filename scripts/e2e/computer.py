"""One computer of the test: a private desktop, its data folder, its own way to the fake cloud (which
can be cut), and the optimised program started and quit on it as a user does."""

import os
import re
import signal
import sqlite3
import subprocess
import sys

from cloud import Forwarder, port_of
from desktop import Desktop
from screen import Screen
from wait import Failure, guards, wait_until

# What a program's output must never hold, even when it ended with status 0.
CRASH_SIGNS = re.compile(r"terminate called|Sanitizer|runtime error:|Segmentation fault|core dumped|"
                         r"Assertion .* failed|stack smashing|double free|free\(\): invalid|Resource deadlock|"
                         r"pure virtual method called|QThread: Destroyed while thread")


class Computer:
    def __init__(self, name, root, build, cloud_urls, assistant_url):
        self.name = name
        self.root = os.path.join(root, name)
        self.build = build
        self.desktop = Desktop(name, self.root)
        self.data = os.path.join(self.root, "data")
        os.makedirs(self.data)
        service, database = cloud_urls
        self.service_link = Forwarder(port_of(service))
        self.database_link = Forwarder(port_of(database))
        self.assistant_url = assistant_url
        self.process = None
        self.runs = 0
        self.screen = None
        guards.append(self.check_running)

    def start_desktop(self):
        self.desktop.start()
        self.screen = Screen(self.desktop)
        self.go_online()

    def go_online(self):
        self.service_link.start()
        self.database_link.start()

    def go_offline(self):
        self.service_link.stop()
        self.database_link.stop()

    # --- the program ---

    def start(self):
        self.runs += 1
        env = dict(self.desktop.env)
        env.update({
            "VORNA_HOME": self.data,
            "VORNA_CLOUD_SERVICE": self.service_link.url(),
            "VORNA_CLOUD_DATABASE": self.database_link.url(),
            "VORNA_ASSISTANT_SERVICE": self.assistant_url,
            "VORNA_REDUCE_MOTION": "1",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        if os.getuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.log_path = os.path.join(self.root, f"vorna-{self.runs}.log")
        self.process = subprocess.Popen([os.path.join(self.build, "app", "vorna")], env=env, cwd=self.root,
                                        stdout=open(self.log_path, "wb"), stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        self.screen.pid = self.process.pid
        wait_until(lambda: self.screen.find(role="frame"), 60, f"the window of computer {self.name} shows")

    def check_running(self):
        """A guard of every wait: the program must not end by itself."""
        if self.process is not None and self.process.poll() is not None:
            status = self.process.returncode
            self.process_ended = self.process
            self.process = None
            raise Failure(f"vorna on computer {self.name} ended by itself with {describe_status(status)}; "
                          f"its output ends:\n{self.log_tail()}")

    def quit(self):
        """Ctrl+Q, as a user quits; then the program must end by itself with status 0 and no sign of a
        crash in its output."""
        process = self.process
        self.screen.key("ctrl+q")
        self.process = None
        try:
            status = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGABRT)
            process.wait(timeout=30)
            raise Failure(f"vorna on computer {self.name} did not end within 60 s of Ctrl+Q; "
                          f"its output ends:\n{self.log_tail()}")
        self.screen.pid = None
        if status != 0:
            raise Failure(f"vorna on computer {self.name} ended with {describe_status(status)} after Ctrl+Q; "
                          f"its output ends:\n{self.log_tail()}")
        crash = CRASH_SIGNS.search(self.log())
        if crash:
            raise Failure(f"vorna on computer {self.name} ended with status 0 but its output says "
                          f"{crash.group(0)!r}:\n{self.log_tail()}")

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=30)
        self.process = None

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def log_tail(self, lines=25):
        return "\n".join("    " + line for line in self.log().splitlines()[-lines:])

    # --- what it keeps ---

    def path(self, *parts):
        return os.path.join(self.data, *parts)

    def query(self, sql, *arguments):
        """Reads the store, as another reader of the file does, while the program runs."""
        store = self.path("default.store")
        if not os.path.exists(store):
            return []
        connection = sqlite3.connect(f"file:{store}?mode=ro", uri=True, timeout=10)
        try:
            return connection.execute(sql, arguments).fetchall()
        finally:
            connection.close()

    def stop(self):
        """Ends what this computer started, each part even when another could not end."""
        parts = [self.kill, self.service_link.stop, self.database_link.stop, self.desktop.stop]
        if self.screen:
            parts.insert(1, self.screen.stop)
        for part in parts:
            try:
                part()
            except Exception as error:  # the rest still ends
                print(f"e2e: computer {self.name}: {error}", file=sys.stderr)


def describe_status(status):
    if status < 0:
        return f"signal {signal.Signals(-status).name}"
    return f"status {status}"
