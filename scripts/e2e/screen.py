"""What a user sees and does on one desktop, through the accessibility tree.

`Screen` runs this file as a process of its own inside the desktop's environment (the
accessibility library joins one desktop's bus per process) and asks it over a pipe, one JSON line
a request. Elements are found by role and name, as a screen reader finds them, never by pixel."""

import json
import os
import subprocess
import sys

from wait import Failure, wait_until


class Screen:
    """The parent's side: the driver process of one desktop, asked about the program of `pid`."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.process = subprocess.Popen([sys.executable, os.path.abspath(__file__)],
                                        env=dict(desktop.env, PYTHONDONTWRITEBYTECODE="1"),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=desktop.log("screen"), text=True, bufsize=1)
        self.pid = None

    def ask(self, command, **arguments):
        if self.pid is None:
            raise Failure(f"no program runs on computer {self.desktop.name}")
        self.process.stdin.write(json.dumps({"command": command, "pid": self.pid, **arguments}) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise Failure(f"the accessibility driver of computer {self.desktop.name} ended")
        answer = json.loads(line)
        if "error" in answer:
            raise Failure(answer["error"])
        return answer["result"]

    # Queries: role (AT-SPI role name, e.g. "push button", "text", "check box"), name (exact),
    # contains (part of the name, description or text).
    def find(self, **query):
        return self.ask("find", query=query)

    def wait(self, timeout=30, what=None, last=False, **query):
        """The first element the query finds (the last with `last`), once one shows."""
        found = wait_until(lambda: self.find(**query), timeout, what or f"{_describe(query)} shows")
        return found[-1] if last else found[0]

    def wait_gone(self, timeout=30, what=None, **query):
        wait_until(lambda: not self.find(**query), timeout, what or f"{_describe(query)} is gone")

    def click(self, timeout=30, last=False, **query):
        """Waits for the element, then clicks its middle with the pointer."""
        element = self.wait(timeout, last=last, **query)
        x, y = element["x"] + element["w"] // 2, element["y"] + element["h"] // 2
        # A move with --sync to where the pointer already is waits for a motion that never comes
        # (15 s, then xdotool gives up); there the click alone does.
        if self.pointer() == (x, y):
            self.xdotool("click", "1")
        else:
            self.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")
        return element

    def pointer(self):
        shell = self.xdotool("getmouselocation", "--shell")
        place = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
        return int(place.get("X", -1)), int(place.get("Y", -1))

    def type_into(self, text, timeout=30, verify=True, **query):
        """Focuses the field and types into it with the keyboard, as a user does."""
        self.click(timeout, **query)
        wait_until(lambda: self.find(focused=True, **query), 30, f"{_describe(query)} has the focus")
        self.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.xdotool("type", "--delay", "8", "--clearmodifiers", text)
        # A password field, and a field that does not offer its text to assistive technology, are
        # checked by what the typing does.
        if not verify or query.get("role") == "password text":
            return
        wait_until(lambda: any(e["text"] == text for e in self.find(**query)), 30,
                   f"{_describe(query)} holds the typed text {text!r}")

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.desktop.env, check=True, capture_output=True,
                              text=True, timeout=30).stdout

    def texts(self):
        return self.ask("texts")

    def tree(self):
        return self.ask("tree")

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


def _describe(query):
    parts = []
    if "role" in query:
        parts.append(query["role"])
    if "name" in query:
        parts.append(repr(query["name"]))
    if "contains" in query:
        parts.append(f"containing {query['contains']!r}")
    return "the " + " ".join(parts) if parts else "an element"


# --- the driver's side, inside the desktop ---------------------------------------------------


def _driver():
    import pyatspi
    from gi.repository import Atspi, GLib

    # A loaded machine answers slowly: a call waits up to 20 s for the program's reply.
    Atspi.set_timeout(20000, 60000)

    def pump():
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def application(pid):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except Exception:
                continue
        raise Failure(f"the program (process {pid}) is not on the accessibility bus")

    def state(node, which):
        try:
            return node.getState().contains(which)
        except Exception:
            return False

    def text_of(node):
        try:
            text = node.queryText()
            return text.getText(0, text.characterCount)
        except Exception:
            return ""

    def describe(node, path):
        try:
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            x, y, w, h = extents.x, extents.y, extents.width, extents.height
        except Exception:
            x = y = w = h = 0
        return {"name": node.name or "", "role": node.getRoleName(), "description": node.description or "",
                "text": text_of(node), "focused": state(node, pyatspi.STATE_FOCUSED),
                "enabled": state(node, pyatspi.STATE_ENABLED), "checked": state(node, pyatspi.STATE_CHECKED),
                "x": x, "y": y, "w": w, "h": h, "path": path}

    def walk(node, path=()):
        """Every showing element below `node`, depth first, with its index path."""
        try:
            count = node.childCount
        except Exception:
            return
        for index in range(count):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            if child is None:
                continue
            if not state(child, pyatspi.STATE_SHOWING) and child.getRoleName() not in ("frame", "window", "dialog"):
                continue
            yield child, path + (index,)
            yield from walk(child, path + (index,))

    def matches(node, query):
        if "role" in query and node.getRoleName() != query["role"]:
            return False
        name = node.name or ""
        if "name" in query and name != query["name"]:
            return False
        if "contains" in query:
            needle = query["contains"]
            if needle not in name and needle not in (node.description or "") and needle not in text_of(node):
                return False
        if query.get("focused") and not state(node, pyatspi.STATE_FOCUSED):
            return False
        if query.get("enabled") and not state(node, pyatspi.STATE_ENABLED):
            return False
        return True

    def found(pid, query):
        app = application(pid)
        return [(node, path) for node, path in walk(app) if matches(node, query)]

    def tree(pid):
        lines = []
        for node, path in walk(application(pid)):
            d = describe(node, path)
            text = f" text={d['text']!r}" if d["text"] and d["text"] != d["name"] else ""
            description = f" description={d['description']!r}" if d["description"] else ""
            lines.append("  " * len(path) + f"{d['role']} {d['name']!r}{description}{text}")
        return "\n".join(lines)

    def texts(pid):
        seen = []
        for node, _ in walk(application(pid)):
            for value in (node.name, node.description, text_of(node)):
                if value:
                    seen.append(value)
        return seen

    for line in sys.stdin:
        request = json.loads(line)
        try:
            pump()
            pid = request["pid"]
            command = request["command"]
            if command == "find":
                result = [describe(node, path) for node, path in found(pid, request["query"])]
            elif command == "tree":
                result = tree(pid)
            elif command == "texts":
                result = texts(pid)
            else:
                raise Failure(f"no command {command}")
            answer = {"result": result}
        except Failure as error:
            answer = {"error": str(error)}
        except Exception as error:  # the bus's own errors: the element went away meanwhile, say
            answer = {"error": f"{type(error).__name__}: {error}"}
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    _driver()
