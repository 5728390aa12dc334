#!/usr/bin/env python3
"""Refuses a `co_await` inside a braced initializer.

g++ 12 miscompiles a coroutine that awaits inside a braced initializer list (`push_back({a, f(co_await
x)})`, `return Held{co_await x}`, `T value{co_await x}`): the temporaries of the list are destroyed or
copied across the suspension wrongly, and the optimised program frees memory it never allocated. The
form is legal C++ and works under clang, so only a check keeps it out: await into a local first, then
build the value from it.

    CheckCoAwaitInInitializers.py ROOT [FOLDER ...]   checks every C++ source below ROOT's folders
    CheckCoAwaitInInitializers.py --self-test         runs the check on its table of cases

Exits 1 and names each place (file:line) when it finds the form.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc")
DEFAULT_FOLDERS = ("app", "core", "platform", "bench", "fuzz")

# A brace opens a block (a body or a compound statement) when the token before it is one of these.
BLOCK_OPENERS_BEFORE = {")", ";", "{", "}", "else", "do", "try", "]", "mutable", "noexcept", "const",
                        "override", "final", ":"}
TOKEN = re.compile(r"[A-Za-z_][A-Za-z_0-9]*|->|::|\S")


def strip_comments_and_literals(text):
    """The text with comments, string and character literals blanked, newlines kept for line numbers."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            close = text.find(")" + delimiter + '"', open_paren)
            j = n if close < 0 else close + len(delimiter) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def tokens(text):
    line = 1
    pos = 0
    for match in TOKEN.finditer(text):
        line += text.count("\n", pos, match.start())
        pos = match.start()
        yield match.group(0), line


def is_block_brace(previous):
    """Whether a `{` opens a block, given the tokens before it in this statement, nearest last."""
    if not previous:
        return True
    last = previous[-1]
    if last in BLOCK_OPENERS_BEFORE:
        return True
    # A trailing return type (`[...](...) -> Async<void> {`), a class, struct, union, enum or
    # namespace head: look back over the head to the token that began it.
    depth = 0
    for token in reversed(previous):
        if token in (")", "]", ">"):
            depth += 1
        elif token in ("(", "[", "<"):
            if depth == 0:
                return False
            depth -= 1
        elif depth == 0 and token in (";", "{", "}", "=", ",", "return", "co_return"):
            return False
        elif depth == 0 and token in ("->", "namespace", "struct", "class", "union", "enum"):
            return True
    return False


def findings(text):
    """The line of each `co_await` whose expression lies inside a braced initializer."""
    found = []
    stack = []  # (bracket, is_initializer_brace)
    previous = []  # tokens since the last statement boundary, for the brace test
    for token, line in tokens(strip_comments_and_literals(text)):
        if token == "{":
            initializer = not is_block_brace(previous)
            stack.append(("{", initializer))
            previous = [] if not initializer else previous + [token]
            continue
        if token in "([":
            stack.append((token, False))
        elif token in ")]}":
            if stack:
                stack.pop()
        if token == "co_await":
            for bracket, initializer in reversed(stack):
                if bracket == "{" and not initializer:
                    break
                if initializer:
                    found.append(line)
                    break
        if token in (";", "}"):
            previous = []
        else:
            previous.append(token)
            if len(previous) > 64:
                del previous[:32]
    return found


CASES = [
    # (what, source, lines the check must name)
    ("an await into a local, then a push", "Async<void> f() {\n  auto ids = co_await r;\n  held.push_back({\"t\", ids});\n}\n", []),
    ("a braced push of an awaited value", "Async<void> f() {\n  held.push_back({\"t\", \"c\", idsOf(co_await std::move(r))});\n}\n", [2]),
    ("the same split over lines", "Async<void> f() {\n  held.push_back({\"t\",\n                  \"c\",\n                  idsOf(co_await\n                        std::move(r))});\n}\n", [4]),
    ("a named aggregate", "Async<Held> f() {\n  co_return Held{\"t\", co_await r};\n}\n", [2]),
    ("a braced return", "Async<Pair> f() {\n  co_return {co_await a, 1};\n}\n", [2]),
    ("a braced variable", "Async<void> f() {\n  Held held{co_await r};\n}\n", [2]),
    ("an aggregate argument", "Async<void> f() {\n  use(Held{\n    .ids = co_await r,\n  });\n}\n", [3]),
    ("an await as a plain call's argument", "Async<void> f() {\n  use(idsOf(co_await r));\n}\n", []),
    ("a lambda body with a trailing return type", "void g() {\n  spawn([self]() -> Async<void> { co_await self->run(); });\n}\n", []),
    ("a lambda without parameters", "void g() {\n  spawn([self] { co_await self->run(); });\n}\n", []),
    ("a lambda in a braced list is a body of its own", "void g() {\n  Job job{[] () -> Async<void> { co_await run(); }};\n}\n", []),
    ("an if, a loop and a try", "Async<void> f() {\n  if (a) { co_await x; }\n  for (;;) { co_await y; }\n  try { co_await z; } catch (...) {}\n}\n", []),
    ("a member function's body", "struct S {\n  Async<void> f() const { co_await x; }\n};\n", []),
    ("text in comments and strings", "Async<void> f() {\n  // push_back({co_await x});\n  log(\"{co_await}\");\n}\n", []),
]


def self_test():
    failed = 0
    for what, source, expected in CASES:
        got = findings(source)
        if got != expected:
            failed += 1
            print(f"self-test: {what}: named lines {got}, expected {expected}")
    print(f"self-test: {len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = argv[1]
    folders = argv[2:] or DEFAULT_FOLDERS
    places = []
    for folder in folders:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    text = source.read()
                if "co_await" not in text:
                    continue
                for line in findings(text):
                    places.append(f"{os.path.relpath(path, root)}:{line}")
    for place in places:
        print(f"{place}: co_await inside a braced initializer; await into a local first")
    return 1 if places else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
