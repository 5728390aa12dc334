"""The fake cloud as the test sees it: the program that serves it, a TCP forwarder per computer (stopping
one takes that computer offline), and its documents read over the document database's public gRPC
protocol with the account's own sign-in, as any client of the service reads them."""

import base64
import hashlib
import json
import re
import socket
import threading
import urllib.request

import grpc
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from google.firestore.v1 import firestore_pb2, firestore_pb2_grpc, query_pb2

from wait import Failure

PROJECT = "vorna-fake-cloud"
DATABASE = f"projects/{PROJECT}/databases/(default)"

# Every collection whose documents carry the owner's userID.
COLLECTIONS = ("tasks", "projects", "areas", "projectSections", "tags", "deletions", "users", "aiChats", "aiMemories",
               "streaks", "dailyProgresses", "usage")


def served_addresses(line):
    """The two addresses in the fake's first line, or None while it has not printed it."""
    service = re.search(r"VORNA_CLOUD_SERVICE=(\S+)", line)
    database = re.search(r"VORNA_CLOUD_DATABASE=(\S+)", line)
    return (service.group(1), database.group(1)) if service and database else None


def port_of(url):
    return int(url.rsplit(":", 1)[1].strip("/"))


class Forwarder:
    """Forwards 127.0.0.1:<its port> to a target port while it is on; off, it refuses new
    connections and cuts the open ones, as a cable pulled out does."""

    def __init__(self, target_port):
        self.target_port = target_port
        self.listener = self._listen(0)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.open = []
        self.on = False

    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def start(self):
        with self.lock:
            if self.on:
                return
            self.on = True
            if self.listener is None:
                self.listener = self._listen(self.port)
            threading.Thread(target=self._accept, args=(self.listener,), daemon=True).start()

    def _listen(self, port):
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(64)
        return listener

    def stop(self):
        with self.lock:
            self.on = False
            if self.listener is not None:
                try:
                    self.listener.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                self.listener.close()
                self.listener = None
            for connection in self.open:
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                connection.close()
            self.open.clear()

    def _accept(self, listener):
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            try:
                server = socket.create_connection(("127.0.0.1", self.target_port))
            except OSError:
                client.close()
                continue
            with self.lock:
                if not self.on:
                    client.close()
                    server.close()
                    return
                self.open += [client, server]
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self._pipe, args=(a, b), daemon=True).start()

    @staticmethod
    def _pipe(source, target):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                target.sendall(data)
        except OSError:
            pass
        finally:
            try:
                target.shutdown(socket.SHUT_WR)
            except OSError:
                pass


class CloudReader:
    """Reads one account's documents from the fake cloud with the account's own sign-in."""

    def __init__(self, service_url, database_url, email, password):
        self.service_url = service_url
        self.channel = grpc.insecure_channel(database_url.removeprefix("http://"))
        self.stub = firestore_pb2_grpc.FirestoreStub(self.channel)
        self.email = email
        self.password = password

    def sign_in(self):
        request = urllib.request.Request(
            f"{self.service_url}/v1/accounts:signInWithPassword?key={PROJECT}",
            data=json.dumps({"email": self.email, "password": self.password, "returnSecureToken": True}).encode(),
            headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=10) as response:
                answer = json.load(response)
        except urllib.error.HTTPError as error:
            raise Failure(f"the fake cloud refused the sign-in of {self.email}: {error.read().decode()}") from None
        return answer["idToken"], answer["localId"]

    def documents(self, collection):
        """The account's documents of `collection`: a list of {"id": ..., "fields": {...}} in plain
        Python values (timestamps as their seconds)."""
        token, uid = self.sign_in()
        query = query_pb2.StructuredQuery()
        query.__getattribute__("from").add().collection_id = collection
        where = query.where.field_filter
        where.field.field_path = "userID"
        where.op = query_pb2.StructuredQuery.FieldFilter.EQUAL
        where.value.string_value = uid
        request = firestore_pb2.RunQueryRequest(parent=DATABASE + "/documents", structured_query=query)
        metadata = (("authorization", f"Bearer {token}"), ("google-cloud-resource-prefix", DATABASE))
        found = []
        for response in self.stub.RunQuery(request, metadata=metadata, timeout=10):
            if response.HasField("document"):
                found.append({"id": response.document.name.rsplit("/", 1)[1],
                              "fields": {k: plain(v) for k, v in response.document.fields.items()}})
        return found

    def chat(self, code):
        """The account's conversation as the program reads it back: {"messages": [{"id", "text",
        "isFromUser"}], "summary", "clearedAt"}, its sealed texts opened with the recovery code (and
        kept sealed under "sealed"); None while there is no document."""
        documents = self.documents("aiChats")
        if len(documents) > 1:
            raise Failure(f"the cloud holds {len(documents)} conversation documents of the account")
        if not documents:
            return None
        fields = documents[0]["fields"]
        messages = []
        for message in fields.get("messages", []):
            text = message.get("text", "")
            messages.append({"id": message.get("id"), "isFromUser": message.get("isFromUser"), "sealed": text,
                             "text": opened(text, code) if message.get("isEncrypted") else text})
        summary = fields.get("summary")
        if summary is not None and fields.get("isEncrypted"):
            summary = opened(summary, code)
        return {"messages": messages, "summary": summary, "clearedAt": fields.get("clearedAt")}

    def uid(self):
        return self.sign_in()[1]

    def everything(self):
        return {collection: self.documents(collection) for collection in COLLECTIONS}


def opened(sealed, code):
    """A text the program sealed under the recovery code (AES-GCM with the code's SHA-256 as the key;
    the nonce, the ciphertext and the tag in one Base64 text), opened as the program opens it."""
    try:
        box = base64.b64decode(sealed, validate=True)
        key = hashlib.sha256(code.encode()).digest()
        return AESGCM(key).decrypt(box[:12], box[12:], None).decode()
    except Exception as error:
        raise Failure(f"a sealed text of the cloud's conversation does not open with the recovery code: "
                      f"{type(error).__name__}") from None


def plain(value):
    kind = value.WhichOneof("value_type")
    if kind == "map_value":
        return {k: plain(v) for k, v in value.map_value.fields.items()}
    if kind == "array_value":
        return [plain(v) for v in value.array_value.values]
    if kind == "timestamp_value":
        return value.timestamp_value.seconds + value.timestamp_value.nanos / 1e9
    if kind == "null_value":
        return None
    if kind == "bytes_value":
        return value.bytes_value
    if kind == "integer_value":
        return value.integer_value
    return getattr(value, kind) if kind else None
