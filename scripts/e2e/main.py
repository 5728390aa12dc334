"""The end-to-end test of the optimised program: two computers of one account on the fake cloud,
driven as a user drives them, each step checked in the stores, the data folders, the keyrings and
the cloud's documents as well as on the screen. Started by scripts/e2e.sh."""

import argparse
import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

from cloud import CloudReader, served_addresses
from computer import Computer
from wait import Failure, wait_until

EMAIL = "ada@example.com"
PASSWORD = "Orange-Kite-42"
# The fake assistant's proposal, a part of its answer and its summary of a conversation.
PROPOSED = "Plant tulip bulbs"
ANSWERED = "proposed a task to plant tulip bulbs"
SUMMARISED = "The user plans their garden work."
# The messages sent to the assistant on computer A, then after the delete on computer B.
QUESTION = "Plan my groceries"
SECOND_QUESTION = "What is left to plant?"
# A proposal's block in a message of the conversation: its record's JSON between the fences.
PROPOSAL_BLOCK = re.compile(r"```(?i:proposal)\s+(.*?)```", re.S)


class Run:
    def __init__(self, build, out):
        self.build = os.path.abspath(build)
        self.out = os.path.abspath(out)
        self.root = tempfile.mkdtemp(prefix="vorna-e2e-")
        self.computers = []
        self.fakes = []
        self.step_name = None
        self.number = 0
        self.started = time.monotonic()

    # --- steps ---

    @contextlib.contextmanager
    def step(self, name):
        self.number += 1
        self.step_name = name
        began = time.monotonic()
        print(f"e2e: step {self.number}: {name} ...", flush=True)
        try:
            yield
        except Failure as failure:
            self.fail(str(failure))
        except Exception:
            self.fail(traceback.format_exc())
        print(f"e2e: step {self.number}: {name}: ok ({time.monotonic() - began:.1f} s)", flush=True)

    def fail(self, message):
        print(f"\ne2e: FAILED at step {self.number}, {self.step_name!r}:\n  {message}", file=sys.stderr, flush=True)
        os.makedirs(self.out, exist_ok=True)
        slug = f"step{self.number:02d}"
        for computer in self.computers:
            if not computer.desktop.env.get("DISPLAY"):
                continue
            shot = os.path.join(self.out, f"{slug}-{computer.name}.png")
            computer.desktop.screenshot(shot)
            with contextlib.suppress(Exception):
                if computer.process is not None:
                    with open(os.path.join(self.out, f"{slug}-{computer.name}-tree.txt"), "w") as tree:
                        tree.write(computer.screen.tree())
            print(f"e2e: computer {computer.name}: screenshot {shot}", file=sys.stderr)
        logs = os.path.join(self.out, "logs")
        shutil.rmtree(logs, ignore_errors=True)
        shutil.copytree(self.root, logs, ignore=shutil.ignore_patterns("keyrings", "run", "instance.lock"),
                        ignore_dangling_symlinks=True, dirs_exist_ok=True)
        print(f"e2e: the programs' output and the accessibility trees are in {self.out}", file=sys.stderr)
        self.stop()
        sys.exit(1)

    # --- the run ---

    def start_fake(self, name):
        process = subprocess.Popen([os.path.join(self.build, "app", name)], stdout=subprocess.PIPE,
                                   stderr=open(os.path.join(self.root, name + ".log"), "wb"), text=True,
                                   start_new_session=True)
        self.fakes.append(process)
        line = process.stdout.readline()
        if not line:
            raise Failure(f"{name} ended before it printed its addresses")
        return line

    def stop(self):
        for computer in self.computers:
            with contextlib.suppress(Exception):
                computer.stop()
        for process in self.fakes:
            if process.poll() is None:
                process.terminate()
                with contextlib.suppress(subprocess.TimeoutExpired):
                    process.wait(timeout=10)
        shutil.rmtree(self.root, ignore_errors=True)

    def main(self):
        with self.step("two private desktops and the fake cloud and assistant start"):
            cloud_urls = served_addresses(self.start_fake("vorna-fake-cloud"))
            assistant_url = self.start_fake("vorna-fake-assistant").split("=", 1)[1].strip()
            self.cloud = CloudReader(*cloud_urls, EMAIL, PASSWORD)
            self.a = Computer("A", self.root, self.build, cloud_urls, assistant_url)
            self.b = Computer("B", self.root, self.build, cloud_urls, assistant_url)
            self.computers = [self.a, self.b]
            for computer in self.computers:
                computer.start_desktop()
            self.keyring_before = {c.name: len(c.desktop.keyring_items()) for c in self.computers}

        with self.step("computer A starts on a new data folder and onboarding ends on the planner"):
            self.first_start(self.a)

        with self.step("a task typed on computer A is kept in its store"):
            self.t1 = self.new_task(self.a, "Buy oat milk", "Two litres, the barista one")

        with self.step("computer A signs up with the recovery code"):
            self.sign_up(self.a)

        with self.step("cloud sync on computer A sends the task, its texts sealed"):
            self.cloud_sync_on(self.a)
            self.wait_in_cloud(self.t1)

        with self.step("computer B signs in on a second data folder and sync brings the tasks"):
            self.first_start(self.b)
            self.sign_in(self.b)
            self.cloud_sync_on(self.b)
            self.wait_in_store(self.b, self.t1)

        with self.step("a task typed on computer B reaches computer A whole"):
            self.t2 = self.new_task(self.b, "Call the plumber", "Kitchen tap drips, ask about Thursday")
            self.wait_in_cloud(self.t2)
            self.wait_in_store(self.a, self.t2)

        with self.step("the assistant on computer A proposes a task and computer B hears it waiting"):
            screen = self.a.screen
            screen.click(role="push button", name="Assistant")
            screen.type_into(QUESTION, role="text", name="Message", verify=False)
            screen.click(role="push button", name="Send")
            screen.wait(role="push button", name=f"Accept change: {PROPOSED}", timeout=60)
            if self.proposed_rows(self.a):
                raise Failure(f"the proposal wrote {PROPOSED!r} into the store before it was accepted")
            self.proposal_id = wait_until(lambda: self.one_proposal(self.chat_thread(self.a)), 30,
                                          "aiChatThread.json of computer A holds the proposal")[0]
            # Computer B hears the conversation, the proposal still waiting there too.
            self.wait_decided(self.b, "pending")
            self.b.screen.click(role="push button", name="Assistant")
            self.b.screen.wait(name=QUESTION)
            self.b.screen.wait(role="push button", name=f"Accept change: {PROPOSED}")
            if self.proposed_rows(self.b):
                raise Failure(f"the proposal heard on computer B wrote {PROPOSED!r} into its store")

        with self.step("Accept on computer A writes the task once and computer B shows it accepted"):
            screen.click(role="push button", name=f"Accept change: {PROPOSED}")
            screen.wait(name="Change accepted")
            rows = wait_until(lambda: self.proposed_rows(self.a), 30, f"{PROPOSED!r} is in the store of computer A")
            self.proposal = rows[0]
            self.wait_in_cloud({"id": self.proposal[0], "title": PROPOSED, "notes": ""})
            if screen.find(name=f"Accept change: {PROPOSED}") or screen.find(name="Accept all"):
                raise Failure("the accepted proposal can still be accepted")
            self.check_once(self.a)
            chat = wait_until(lambda: self.cloud_decided("accepted"), 30,
                              "the cloud's conversation holds the proposal accepted and the whole answer")
            # What the deleted conversation must leave nowhere: its messages' ids, texts and sealed texts.
            self.conversation = {"ids": {_id(m) for m in chat["messages"] + self.chat_thread(self.a)["messages"]},
                                 "texts": [QUESTION, ANSWERED], "sealed": [m["sealed"] for m in chat["messages"]]}
            self.wait_decided(self.b, "accepted")
            b = self.b.screen
            b.wait(name="Change accepted", what="computer B shows the proposal accepted on computer A")
            b.wait_gone(role="push button", name=f"Accept change: {PROPOSED}",
                        what="computer B no longer offers Accept for the proposal accepted on computer A")
            if b.find(name="Accept all"):
                raise Failure("computer B offers Accept all for the proposal accepted on computer A")
            wait_until(lambda: self.proposed_rows(self.b), 45, f"{PROPOSED!r} reaches the store of computer B")
            self.check_once(self.b)

        with self.step("a restart of computer A keeps the conversation"):
            self.restart_accepted(self.a, "after the restart the accepted proposal offers Accept again")
            thread = self.chat_thread(self.a)
            if not any(m.get("isFromUser") and m.get("text") == QUESTION for m in thread.get("messages", [])):
                raise Failure(f"aiChatThread.json lacks the message sent: {json.dumps(thread)[:400]}")

        with self.step("a restart of computer B shows the proposal accepted on computer A"):
            self.restart_accepted(self.b, "after its restart computer B offers Accept for the proposal accepted on "
                                          "computer A")

        with self.step('"Delete this conversation" empties the conversation here and in the cloud'):
            screen.click(role="push button", name="Delete conversation")
            screen.wait(name="Delete this conversation?")
            screen.click(role="filler", name="Delete")
            screen.wait_gone(name=QUESTION)
            screen.wait_gone(name="Delete this conversation?", what="the question closes after Delete")
            wait_until(lambda: not self.chat_thread(self.a).get("messages"), 30,
                       "aiChatThread.json of computer A holds no message")
            self.wait_emptied_cloud()
            self.check_once(self.a)

        with self.step("computer B hears the delete, and after its restart holds nothing of the conversation"):
            b.wait_gone(name=QUESTION, what="the conversation deleted on computer A leaves the screen of computer B")
            b.wait_gone(name="Change accepted", what="the deleted proposal leaves the screen of computer B")
            self.wait_emptied(self.b)
            self.b.quit()
            self.b.start()
            b.click(role="push button", name="Assistant", timeout=60)
            b.wait(role="text", name="Message")
            self.wait_emptied(self.b)
            self.check_nothing_of_conversation(self.b)
            # What the assistant of computer B still knows of the conversation goes with its next
            # message; the fake's answer counts the earlier messages it received.
            b.type_into(SECOND_QUESTION, role="text", name="Message", verify=False)
            b.click(role="push button", name="Send")
            b.wait(contains="I received 0 earlier messages of our conversation.", timeout=60,
                   what="the answer on computer B after the delete says it received no earlier message")
            chat = wait_until(lambda: self.cloud_holds_exchange(), 30,
                              "the cloud's conversation holds the exchange of computer B and nothing before it")
            self.conversation["after"] = {_id(m) for m in chat["messages"]}
            for computer in (self.a, self.b):
                wait_until(lambda: self.holds_only_after(computer), 30,
                           f"aiChatThread.json of computer {computer.name} holds the new exchange and nothing before it")
            screen.wait(name=SECOND_QUESTION, what="computer A shows the message sent on computer B")
            for computer in (self.a, self.b):
                if computer.screen.find(name=QUESTION) or computer.screen.find(name="Change accepted"):
                    raise Failure(f"the deleted conversation is back on the screen of computer {computer.name}")
            self.check_once(self.a)
            self.close_chat(self.b)

        with self.step("a sign-out on computer B with an unsent edit asks first and names the count"):
            self.b.go_offline()
            self.t3 = self.new_task(self.b, "Renew the passport", "Photos first")
            self.open_profile(self.b)
            self.b.screen.click(role="filler", name="Sign-out")
            self.b.screen.wait(name="Some changes have not reached the cloud yet.", timeout=30)
            # One task typed offline is one record, however many saves its letters made.
            self.b.screen.wait(role="label", contains="only on this computer")
            said = [e["name"] for e in self.b.screen.find(role="label", contains="only on this computer")]
            if said != ["1 record exists only on this computer. Signing out now removes it."]:
                raise Failure(f"the question names another count than the one task typed offline: {said}")

        with self.step('"Sign Out Anyway" removes what the README lists and computer B keeps running'):
            self.b.screen.click(name="Sign Out Anyway")
            self.signed_out(self.b)
            self.b.go_online()
            self.b.screen.wait(role="filler", name="New Task")
            docs = self.cloud.documents("tasks")
            if any(d["id"] == self.t3["id"] for d in docs):
                raise Failure("the task typed offline on computer B reached the cloud after all")

        with self.step("a sign-out on computer A with nothing unsent asks nothing and removes the data"):
            wait_until(lambda: not self.unsent(self.a), 30, "computer A has nothing unsent")
            self.open_profile(self.a)
            self.a.screen.click(role="filler", name="Sign-out")
            self.signed_out(self.a, asked=lambda: self.a.screen.find(name="Some changes have not reached the cloud yet."))
            if not any(d["id"] == self.t2["id"] for d in self.cloud.documents("tasks")):
                raise Failure("the sign-out on computer A removed the task from the cloud")

        with self.step("both programs quit with Ctrl+Q and end cleanly"):
            self.a.quit()
            self.b.quit()

        print(f"e2e: all {self.number} steps passed in {time.monotonic() - self.started:.0f} s", flush=True)
        self.stop()

    # --- what a user does ---

    def first_start(self, computer):
        computer.start()
        screen = computer.screen
        screen.click(name="Get Started", timeout=60)
        screen.click(role="filler", name="Done")
        screen.wait(role="filler", name="New Task", timeout=30)
        if not os.path.exists(computer.path("default.store")):
            raise Failure(f"computer {computer.name} has no default.store in its data folder")
        rows = computer.query("select title from SDTaskDo")
        if rows:
            raise Failure(f"the new data folder of computer {computer.name} already holds tasks: {rows}")

    def new_task(self, computer, title, notes):
        screen = computer.screen
        screen.click(role="filler", name="New Task")
        screen.type_into(title, role="text", name="Task Title")
        screen.type_into(notes, role="text", name="Notes")
        screen.click(role="filler", name="Close")
        screen.wait(role="list item", name=title)
        def saved():
            rows = computer.query("select id, title, notes, startDate from SDTaskDo where title = ?", title)
            if len(rows) != 1 or rows[0][2] != notes:
                raise Failure(f"the store of computer {computer.name} holds {rows}")
            return rows
        rows = wait_until(saved, 30, f"the task typed as {title!r} / {notes!r} is in the store of computer {computer.name}")
        task_id, _, _, start = rows[0]
        return {"id": task_id, "title": title, "notes": notes, "startDate": start}

    def open_profile(self, computer):
        screen = computer.screen
        attempts = []

        # The sidebar's settings button and the shortcut in turn, every 2 s until the window shows
        # (a click while the chat is open first closes the chat); the window is looked for between.
        def shown():
            if screen.find(role="filler", name="Settings pages"):
                return True
            if attempts and time.monotonic() - attempts[-1] < 2:
                return False
            attempts.append(time.monotonic())
            if len(attempts) % 2:
                screen.click(role="push button", name="App Settings")
            else:
                screen.key("ctrl+comma")
            return False
        wait_until(shown, 40, f"the settings window of computer {computer.name} shows")
        screen.click(role="filler", name="Profile")

    def restart_accepted(self, computer, offered_again):
        """Restarts the program and opens its chat: the conversation shows the question and the
        proposal accepted, on the screen and in aiChatThread.json, and its task is written once."""
        computer.quit()
        computer.start()
        screen = computer.screen
        screen.click(role="push button", name="Assistant", timeout=60)
        screen.wait(name=QUESTION, timeout=30)
        screen.wait(name="Change accepted")
        if screen.find(name=f"Accept change: {PROPOSED}"):
            raise Failure(offered_again)
        self.wait_decided(computer, "accepted")
        self.check_once(computer)

    def close_chat(self, computer):
        """The sidebar's Assistant button closes the chat it opened; the planner shows again."""
        screen = computer.screen

        def closed():
            if not screen.find(role="text", name="Message"):
                return True
            screen.click(role="push button", name="Assistant")
            return False
        wait_until(closed, 30, f"the chat of computer {computer.name} closes with its sidebar button", interval=2)
        screen.wait(role="filler", name="New Task")

    def account_tray(self, computer, option):
        """Opens the account tray from the profile and picks one of its first screen's options."""
        self.open_profile(computer)
        computer.screen.click(role="filler", name="Create / Connect Account")
        computer.screen.click(role="filler", name=option)

    def tray_set_up(self, screen):
        """The tray's last screen: closes it and sees the profile name the account."""
        screen.wait(name="Your account has been successfully set up!", timeout=30)
        screen.click(role="filler", name="Close", last=True)
        screen.wait(name=f"Signed-in as {EMAIL}")

    def sign_up(self, computer):
        screen = computer.screen
        self.account_tray(computer, "Create New Account")
        screen.type_into(EMAIL, role="text", name="Email")
        screen.click(role="filler", name="Continue")
        screen.type_into(PASSWORD, role="password text", name="Password")
        screen.wait(name="Password strength: Wow, excellent!")
        screen.click(role="filler", name="Continue")
        code = screen.wait(name="Recovery code", timeout=30)["description"]
        if not re.fullmatch(r"[A-Za-z0-9._-]{32}", code):
            raise Failure(f"the recovery code shown is not 32 characters of letters, digits and . - _: {code!r}")
        screen.click(role="filler", name="Copy")
        screen.wait(role="filler", name="Copied")
        screen.click(role="filler", name="Continue")
        self.tray_set_up(screen)
        # The account is the service's, its escrow sealed; the code itself is nowhere but the keyring.
        users = wait_until(lambda: self.cloud.documents("users"), 30, "the account's user document is in the cloud")
        escrow = users[0]["fields"].get("recoveryCode", "")
        if not escrow or code in escrow:
            raise Failure(f"the cloud's user document holds no sealed escrow of the recovery code: {escrow[:40]!r}")
        if code in json.dumps(self.cloud.everything(), default=str):
            raise Failure("the recovery code is in the cloud in the clear")
        self.check_not_in_files(computer, code, "the recovery code")
        items = computer.desktop.keyring_items()
        if len(items) <= self.keyring_before[computer.name]:
            raise Failure(f"the keyring of computer {computer.name} holds no new item after the sign-up: {items}")
        self.code = code

    def sign_in(self, computer):
        screen = computer.screen
        self.account_tray(computer, "Log-in to Existing Account")
        screen.type_into(EMAIL, role="text", name="Email")
        screen.type_into(PASSWORD, role="password text", name="Password")
        screen.click(role="filler", name="Continue")
        self.tray_set_up(screen)
        self.check_not_in_files(computer, self.code, "the recovery code")
        self.check_not_in_files(computer, PASSWORD, "the password")

    def cloud_sync_on(self, computer):
        screen = computer.screen
        screen.click(role="filler", name="Data and Sync")
        switch = screen.wait(role="filler", name="Cloud sync")
        if switch["description"] != "on":
            screen.click(role="filler", name="Cloud sync")
            wait_until(lambda: any(e["description"] == "on" for e in screen.find(role="filler", name="Cloud sync")), 30,
                       "the cloud sync switch is on")
        screen.key("Escape")

    # --- what is kept ---

    def wait_in_cloud(self, task):
        def sealed():
            docs = [d for d in self.cloud.documents("tasks") if d["id"] == task["id"]]
            if len(docs) > 1:
                raise Failure(f"the cloud holds {len(docs)} documents of the task {task['title']!r}")
            if not docs:
                raise Failure(f"the cloud holds no document of the task {task['title']!r}")
            fields = docs[0]["fields"]
            clear = json.dumps(fields, default=str)
            for text in (task["title"], task["notes"]):
                if text and text in clear:
                    raise Failure(f"the cloud document of {task['title']!r} holds {text!r} in the clear")
            if not fields.get("title"):
                raise Failure(f"the cloud document of {task['title']!r} has no title")
            return docs[0]
        return wait_until(sealed, 30, f"the task {task['title']!r} is in the cloud, sealed")

    def wait_in_store(self, computer, task):
        def whole():
            rows = computer.query("select title, notes, startDate from SDTaskDo where id = ?", task["id"])
            if not rows:
                raise Failure(f"the store of computer {computer.name} has no task {task['title']!r}")
            title, notes, start = rows[0]
            if (title, notes) != (task["title"], task["notes"]) or not _same_moment(start, task.get("startDate")):
                raise Failure(f"the store of computer {computer.name} holds {rows[0]} for {task}")
            return True
        wait_until(whole, 45, f"the task {task['title']!r} is in the store of computer {computer.name}, whole")
        computer.screen.wait(role="list item", name=task["title"], timeout=30)

    def proposed_rows(self, computer):
        return computer.query("select id, title from SDTaskDo where title = ?", PROPOSED)

    def check_once(self, computer):
        rows = self.proposed_rows(computer)
        if len(rows) != 1:
            raise Failure(f"the store of computer {computer.name} holds {len(rows)} tasks {PROPOSED!r}")
        docs = [d for d in self.cloud.documents("tasks") if d["id"] == rows[0][0]]
        if len(docs) != 1:
            raise Failure(f"the cloud holds {len(docs)} documents of the accepted task")

    def chat_thread(self, computer):
        path = computer.path("aiChatThread.json")
        if not os.path.exists(path):
            return {}
        with open(path) as thread:
            return json.load(thread)

    def one_proposal(self, thread):
        """The (id, status) of the one proposal of a conversation, or None while it holds none."""
        found = decisions(thread.get("messages", []) if thread else [])
        if len(found) > 1:
            raise Failure(f"the conversation holds {len(found)} proposals: {found}")
        return next(iter(found.items()), None)

    def wait_decided(self, computer, status):
        def decided():
            found = decisions(self.chat_thread(computer).get("messages", []))
            if found != {self.proposal_id: status}:
                raise Failure(f"it holds {found or 'no proposal'}")
            return True
        wait_until(decided, 30, f"aiChatThread.json of computer {computer.name} holds the proposal {status}")

    def cloud_decided(self, status):
        chat = self.cloud.chat(self.code)
        found = decisions(chat["messages"]) if chat else {}
        if found != {self.proposal_id: status}:
            raise Failure(f"the cloud's conversation holds {found or 'no proposal'}")
        if not any(ANSWERED in m["text"] for m in chat["messages"]):
            raise Failure(f"the cloud's conversation holds no whole answer: {[m['text'][:40] for m in chat['messages']]}")
        return chat

    def wait_emptied_cloud(self):
        def emptied():
            chat = self.cloud.chat(self.code)
            if chat is None:
                raise Failure("the cloud holds no conversation document")
            if chat["messages"] or chat["summary"] is not None or not chat["clearedAt"]:
                raise Failure(f"it holds {len(chat['messages'])} messages, summary {chat['summary']!r}, "
                              f"delete time {chat['clearedAt']!r}")
            return True
        wait_until(emptied, 30, "the cloud's conversation holds no message and no summary, and its delete time")

    def wait_emptied(self, computer):
        def emptied():
            thread = self.chat_thread(computer)
            if thread.get("messages") or "summary" in thread or not thread.get("clearedAt"):
                raise Failure(f"it holds {json.dumps(thread)[:400]}")
            return True
        wait_until(emptied, 30, f"aiChatThread.json of computer {computer.name} holds no message and no summary, "
                                f"and the delete time")

    def check_nothing_of_conversation(self, computer):
        """No file of the computer's data folder holds a text of the deleted conversation in the clear,
        and none but the cloud's cache holds one as the cloud had it sealed (the cache's tables keep a
        replaced copy of a document until they are compacted; the program reads only the newest)."""
        for text in self.conversation["texts"] + [SUMMARISED]:
            self.check_not_in_files(computer, text, f"the deleted conversation's text {text!r}")
        cache = computer.path("cloud") + os.sep
        for text in self.conversation["sealed"]:
            self.check_not_in_files(computer, text, "a sealed text of the deleted conversation",
                                    skip=lambda path: path.startswith(cache), clear=False)

    def cloud_holds_exchange(self):
        """The cloud's conversation once it holds the exchange sent on computer B after the delete and
        nothing of the conversation before it."""
        chat = self.cloud.chat(self.code)
        messages = chat["messages"] if chat else []
        old = [m["text"][:40] for m in messages if _id(m) in self.conversation["ids"]]
        if old:
            raise Failure(f"the cloud's conversation holds messages of the deleted one: {old}")
        if chat and chat["summary"] is not None:
            raise Failure(f"the cloud's conversation holds a summary: {chat['summary']!r}")
        if not any(m["isFromUser"] and m["text"] == SECOND_QUESTION for m in messages) or \
                not any("I received 0 earlier messages" in m["text"] for m in messages):
            raise Failure(f"it holds {[m['text'][:40] for m in messages]}")
        return chat

    def holds_only_after(self, computer):
        thread = self.chat_thread(computer)
        messages = thread.get("messages", [])
        old = [m["text"][:40] for m in messages if _id(m) in self.conversation["ids"]]
        if old or "summary" in thread:
            raise Failure(f"it holds messages of the deleted conversation {old} or a summary "
                          f"{thread.get('summary')!r}")
        if {_id(m) for m in messages} != self.conversation["after"]:
            raise Failure(f"it holds {[m['text'][:40] for m in messages]}")
        return True

    def unsent(self, computer):
        """The tasks of the computer's store with changes the cloud has not taken yet."""
        return computer.query("select id from SDTaskDo where hadChanges = 1")

    def check_not_in_files(self, computer, secret, what, skip=lambda path: False, clear=True):
        for folder, _, files in os.walk(computer.data):
            for name in files:
                path = os.path.join(folder, name)
                if skip(path):
                    continue
                with contextlib.suppress(OSError), open(path, "rb") as file:
                    if secret.encode() in file.read():
                        raise Failure(f"{what} is{' in the clear' if clear else ''} in "
                                      f"{os.path.relpath(path, computer.data)} of computer {computer.name}")

    def signed_out(self, computer, asked=lambda: False):
        """Waits for the sign-out to end (the settings window closes with it), then checks it removed
        what it removes and left the program running, its profile offering a sign-in again."""
        def ended():
            if asked():
                raise Failure("the sign-out asked about unsent changes while nothing was unsent")
            return not computer.query("select id from SDTaskDo") and not computer.screen.find(role="filler",
                                                                                                name="Settings pages")
        wait_until(ended, 60, f"the sign-out on computer {computer.name} removed the tasks and closed the settings")
        self.check_signed_out(computer)
        self.open_profile(computer)
        computer.screen.wait(role="filler", name="Create / Connect Account")
        computer.screen.key("Escape")

    def check_signed_out(self, computer):
        """What the README says a sign-out removes from the computer is gone."""
        left = {table: computer.query(f'select count(*) from "{table}" {where}')[0][0]
                for table, where in (("SDTaskDo", ""), ("SDProjectSection", ""), ("SDArea", "where id != 'noArea'"),
                                     ("SDUserTag", ""), ("SDProject", "where baseProject = 0"))}
        if any(left.values()):
            raise Failure(f"after the sign-out the store of computer {computer.name} still holds records: {left}")
        users = computer.query("select email, userID from SDUserInfo where email != '' or userID != ''")
        if users:
            raise Failure(f"after the sign-out the store of computer {computer.name} still names the account: {users}")
        for name in ("unsentEdits.json", "aiChatThread.json", "aiMemory.json", os.path.join("cache", "Export", "AppData.json")):
            if os.path.exists(computer.path(name)):
                raise Failure(f"after the sign-out {name} is still in the data folder of computer {computer.name}")
        cloud_store = computer.path("cloud", "vorna-fake-cloud")
        if os.path.isdir(cloud_store) and os.listdir(cloud_store):
            raise Failure(f"after the sign-out the account's cloud store is still there: {os.listdir(cloud_store)}")
        pending = computer.path("pending-notifications.json")
        if os.path.exists(pending):
            with open(pending) as file:
                held = file.read()
            for task in (self.t1, self.t2, self.t3):
                if task["id"] in held:
                    raise Failure(f"after the sign-out pending-notifications.json still holds {task['title']!r}")
        items = computer.desktop.keyring_items()
        if len(items) > self.keyring_before[computer.name]:
            raise Failure(f"after the sign-out the keyring of computer {computer.name} still holds the account's "
                          f"items: {[label for label, _ in items]}")
        if computer.process is None or computer.process.poll() is not None:
            raise Failure(f"vorna on computer {computer.name} is no longer running after the sign-out")


def decisions(messages):
    """The status of each proposal whose block is in the messages, by the proposal's id."""
    found = {}
    for message in messages:
        for block in PROPOSAL_BLOCK.findall(message.get("text", "")):
            with contextlib.suppress(ValueError, AttributeError, KeyError, TypeError):
                record = json.loads(block)
                found[record["id"].lower()] = record["status"]
    return found


def _id(message):
    return (message.get("id") or "").lower()


def _same_moment(a, b):
    return b is None or (a is not None and abs(a - b) < 1e-3)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--out", default="build/e2e")
    arguments = parser.parse_args()
    for name in ("vorna", "vorna-fake-cloud", "vorna-fake-assistant"):
        if not os.access(os.path.join(arguments.build, "app", name), os.X_OK):
            print(f"e2e: {arguments.build}/app/{name} is not built", file=sys.stderr)
            return 2
    run = Run(arguments.build, arguments.out)
    try:
        run.main()
    except KeyboardInterrupt:
        run.stop()
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
