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
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib

    # The tree is read with the accessibility bus's own calls, sent together: every element of a
    # level of the tree at once, and the program answers them in one go. Read one property at a
    # time (as a screen reader's library does without its cache), a walk of the planner took some
    # 600 round trips, each waiting on three processes, which a loaded machine stretches to seconds.
    # A loaded machine answers slowly: a call waits up to 20 s for the program's reply.
    timeout_ms = 20000
    accessible = "org.a11y.atspi.Accessible"
    showing, focused, enabled, checked = (int(Atspi.StateType.SHOWING), int(Atspi.StateType.FOCUSED),
                                          int(Atspi.StateType.ENABLED), int(Atspi.StateType.CHECKED))
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, timeout_ms, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    context = GLib.MainContext.default()

    def together(calls):
        """The answers of `calls` (bus name, object path, interface, method, arguments, reply type),
        sent at once; None where the element went away meanwhile."""
        answers = [None] * len(calls)
        waiting = [len(calls)]

        def answered(connection, result, index):
            try:
                answers[index] = connection.call_finish(result).unpack()
            except GLib.Error:
                answers[index] = None
            waiting[0] -= 1

        for index, (name, path, interface, method, arguments, reply) in enumerate(calls):
            bus.call(name, path, interface, method, arguments, GLib.VariantType(reply), Gio.DBusCallFlags.NONE,
                     timeout_ms, None, answered, index)
        while waiting[0]:
            context.iteration(True)
        return answers

    def prop(name, path, interface, key):
        return (name, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (interface, key)), "(v)")

    def role_name(role):
        if 0 <= role < int(Atspi.Role.LAST_DEFINED) and role != int(Atspi.Role.EXTENDED):
            return Atspi.role_get_name(Atspi.Role(role))
        return "unknown"

    class Node:
        def __init__(self, name, path, index_path, answers):
            children, states, role = answers
            self.name, self.path, self.index_path = name, path, index_path
            self.children = children[0] if children else []
            words = states[0] if states else []
            self.states = {i + 32 * w for w, bits in enumerate(words) for i in range(32) if bits >> i & 1}
            self.role = role_name(role[0]) if role else "unknown"
            # Read when a query or an answer needs them (see `fill`).
            self.label = self.description = self.text = self.interfaces = None

    def read(refs):
        """The elements of `refs`: what a walk needs of each, its children, states and role."""
        calls = []
        for name, path, _ in refs:
            calls += [(name, path, accessible, "GetChildren", None, "(a(so))"),
                      (name, path, accessible, "GetState", None, "(au)"),
                      (name, path, accessible, "GetRole", None, "(u)")]
        answers = together(calls)
        nodes = []
        for i, (name, path, index_path) in enumerate(refs):
            part = answers[3 * i:3 * i + 3]
            nodes.append(None if part[1] is None else Node(name, path, index_path, part))
        return nodes

    def fill(nodes, *fields):
        """Reads `fields` ("label", "description", "text") of `nodes` where not yet read, all at once."""
        if "text" in fields:
            wanted = [n for n in nodes if n.interfaces is None]
            for node, answer in zip(wanted, together([(n.name, n.path, accessible, "GetInterfaces", None, "(as)")
                                                      for n in wanted])):
                node.interfaces = set(answer[0]) if answer else set()
        calls, setters = [], []
        for node in nodes:
            if "label" in fields and node.label is None:
                calls.append(prop(node.name, node.path, accessible, "Name"))
                setters.append((node, "label"))
            if "description" in fields and node.description is None:
                calls.append(prop(node.name, node.path, accessible, "Description"))
                setters.append((node, "description"))
            if "text" in fields and node.text is None:
                if "org.a11y.atspi.Text" in node.interfaces:
                    calls.append((node.name, node.path, "org.a11y.atspi.Text", "GetText", GLib.Variant("(ii)", (0, -1)),
                                  "(s)"))
                    setters.append((node, "text"))
                else:
                    node.text = ""
        for (node, field), answer in zip(setters, together(calls)):
            setattr(node, field, (answer[0] if answer else "") or "")

    applications = {}

    def application(pid):
        """The bus name of the program of `pid` on the accessibility bus."""
        if pid in applications:
            return applications[pid]
        registry = together([("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", accessible, "GetChildren",
                              None, "(a(so))")])[0]
        names = [name for name, _ in (registry[0] if registry else [])]
        owners = together([("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)") for name in names])
        for name, owner in zip(names, owners):
            if owner and owner[0] == pid:
                applications[pid] = name
                return name
        raise Failure(f"the program (process {pid}) is not on the accessibility bus")

    def walk(pid):
        """Every showing element of the program, depth first, with its index path; a hidden element
        is left out with all below it, but for a window."""
        name = application(pid)
        root = read([(name, "/org/a11y/atspi/accessible/root", ())])[0]
        if root is None:
            applications.pop(pid, None)
            raise Failure(f"the program (process {pid}) does not answer on the accessibility bus")
        below = {}  # index path -> the element's shown children, in order
        level = [root]
        while level:
            refs = [(bus_name or node.name, path, node.index_path + (index,))
                    for node in level for index, (bus_name, path) in enumerate(node.children)]
            children = read(refs)
            shown = [child for child in children if child is not None and
                     (showing in child.states or child.role in ("frame", "window", "dialog"))]
            for node in level:
                below[node.index_path] = []
            for child in shown:
                below[child.index_path[:-1]].append(child)
            level = shown

        def order(path):
            for child in below.get(path, []):
                yield child
                yield from order(child.index_path)

        return list(order(()))

    def describe(nodes):
        fill(nodes, "label", "description", "text")
        extents = together([(n.name, n.path, "org.a11y.atspi.Component", "GetExtents", GLib.Variant("(u)", (0,)),
                             "((iiii))") for n in nodes])
        described = []
        for node, extent in zip(nodes, extents):
            x, y, w, h = extent[0] if extent else (0, 0, 0, 0)
            described.append({"name": node.label, "role": node.role, "description": node.description,
                              "text": node.text, "focused": focused in node.states,
                              "enabled": enabled in node.states, "checked": checked in node.states,
                              "x": x, "y": y, "w": w, "h": h, "path": node.index_path})
        return described

    def matches(node, query):
        if "role" in query and node.role != query["role"]:
            return False
        if "name" in query and node.label != query["name"]:
            return False
        if "contains" in query:
            needle = query["contains"]
            if needle not in node.label and needle not in node.description and needle not in node.text:
                return False
        if query.get("focused") and focused not in node.states:
            return False
        if query.get("enabled") and enabled not in node.states:
            return False
        return True

    def found(pid, query):
        nodes = walk(pid)
        # What the query reads beyond the role, only of the elements of its role.
        candidates = [n for n in nodes if "role" not in query or n.role == query["role"]]
        fill(candidates, *(["label"] if "name" in query else []),
             *(["label", "description", "text"] if "contains" in query else []))
        return describe([node for node in candidates if matches(node, query)])

    def tree(pid):
        nodes = walk(pid)
        lines = []
        for d in describe(nodes):
            text = f" text={d['text']!r}" if d["text"] and d["text"] != d["name"] else ""
            description = f" description={d['description']!r}" if d["description"] else ""
            lines.append("  " * len(d["path"]) + f"{d['role']} {d['name']!r}{description}{text}")
        return "\n".join(lines)

    def texts(pid):
        nodes = walk(pid)
        fill(nodes, "label", "description", "text")
        return [value for node in nodes for value in (node.label, node.description, node.text) if value]

    for line in sys.stdin:
        request = json.loads(line)
        try:
            pid = request["pid"]
            command = request["command"]
            if command == "find":
                result = found(pid, request["query"])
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
