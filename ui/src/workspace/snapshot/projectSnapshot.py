"""Reads project folders of a Jupyter server's root, as the app's reading of them over the contents
interface would find them, and prints each result for the app between two marker lines.

Usage: python3 -I -S projectSnapshot.py ROOT REQUEST

ROOT is the server's root folder. REQUEST is a JSON object: "project" (the project's path below
ROOT, "/"-separated), "nonce" (the word that marks the lines of this answer), optionally "since"
and "digest" (an earlier result's "now" and "digest": the result then says "unchanged" when the
listing is still the same, and otherwise leaves out the text of every result file that has not
changed since), "deflate" (true: the result is sent zlib-compressed, in base64), and optionally
"idle" (the seconds to wait for the next request, IDLE_SECONDS when absent).

After answering REQUEST the program stays, reading one request a line from its standard input,
each line "#" and a JSON request (a line that ever reached a shell would be a comment), so that a
poll costs neither a start nor a walk of folders that did not change. It ends at the end of its
input, or once the last request's idle time has passed without input: the app types no request
later than that, counted from when it typed the last one, and starts a fresh program instead.

Standard library only; reads only below ROOT, follows no link out of it, writes nothing but its
standard output. Whatever it cannot read exactly as the server would, it reports as an error, and
the app reads the project over the contents interface instead.
"""

import base64
import errno
import hashlib
import json
import mimetypes
import os
import re
import select
import stat
import sys
import time
import zlib
from datetime import datetime, timezone

FORMAT = 1
# The server's own listing rules: names it never lists, and the file type the app reads.
HIDDEN_NAME = re.compile(r"(__pycache__|.*\.pyc|.*\.pyo|\.DS_Store|.*\.so|.*\.dylib|.*~)\Z", re.S)
JSON_TYPE = "application/json"
NOTEBOOK_SUFFIX = ".ipynb"
# Bounds: past them the app is better served by the contents interface, one request at a time.
MAX_FILE_BYTES = 16 * 1024 * 1024
MAX_RESULT_BYTES = 64 * 1024 * 1024
MAX_SECONDS = 20.0
MAX_DEPTH = 64
MAX_ENTRIES = 200_000
MAX_REQUEST_BYTES = 64 * 1024
IDLE_SECONDS = 120.0
MAX_IDLE_SECONDS = 3600.0
# A file whose status changed this close before the last result may have been missed by it: the
# file system's clock is coarser than the one that stamped the result. A folder listed this soon
# after its last change is listed again on the next request, for the same reason.
CHANGE_MARGIN_S = 2.0
LINE_BYTES = 3 * 1024


class Refused(Exception):
    """The project cannot be read here as the server would read it; `kind` says why."""

    def __init__(self, kind, detail):
        super().__init__(detail)
        self.kind = kind


def instant(seconds):
    try:
        moment = datetime.fromtimestamp(seconds, timezone.utc)
    except (ValueError, OSError, OverflowError):
        moment = datetime(1970, 1, 1, tzinfo=timezone.utc)
    return moment.isoformat().replace("+00:00", "Z")


_mimetypes = {}


def mimetype_of(name):
    # The type follows from the name alone; a project repeats a few names thousands of times.
    if name not in _mimetypes:
        _mimetypes[name] = mimetypes.guess_type("/" + name)[0]
    return _mimetypes[name]


def signature_of(status):
    return (status.st_mode, status.st_ino, status.st_dev, status.st_size, status.st_mtime_ns,
            status.st_ctime_ns, status.st_uid, status.st_gid)


class Node:
    """One listed entry as found on disk: what the result is built from, and compared by."""

    __slots__ = ("name", "api_path", "os_path", "status", "target", "kind", "children")

    def __init__(self, name, api_path, os_path, status, target, kind):
        self.name = name
        self.api_path = api_path
        self.os_path = os_path
        self.status = status
        # The status of what a link leads to; the entry's own status otherwise.
        self.target = target
        self.kind = kind
        self.children = None


class Walk:
    def __init__(self, root, since, listings):
        self.root = root
        self.real_root = os.path.realpath(root)
        self.since = since
        # Folder path -> (its status when listed, the names kept): a folder whose status has not
        # changed holds the same names. `listed` holds this walk's folders only, so that the
        # program keeps no more than the project it was last asked for.
        self.listings = listings
        self.listed = {}
        self.listed_at = time.time()
        self.started = time.monotonic()
        self.entries = 0
        self.text_bytes = 0
        self.signature = []

    def check_bounds(self):
        self.entries += 1
        if self.entries > MAX_ENTRIES:
            raise Refused("bounds", f"more than {MAX_ENTRIES} entries")
        if time.monotonic() - self.started > MAX_SECONDS:
            raise Refused("bounds", f"reading took more than {MAX_SECONDS:.0f} s")

    def check_link(self, os_path):
        target = os.path.realpath(os_path)
        if target != self.real_root and not target.startswith(self.real_root + os.sep):
            raise Refused("link", f"{os_path} leads out of the server's root")

    def names(self, api_dir, os_dir, status):
        key = signature_of(status)
        cached = self.listings.get(os_dir)
        if cached is not None and cached[0] == key:
            self.listed[os_dir] = cached
            return cached[1]
        names = []
        for name in os.listdir(os_dir):
            try:
                name.encode("utf-8")
            except UnicodeEncodeError:
                raise Refused("name", f"a name in {api_dir} is not UTF-8") from None
            if not HIDDEN_NAME.match(name) and not name.startswith("."):
                names.append(name)
        recent = self.listed_at - CHANGE_MARGIN_S
        if max(status.st_mtime, status.st_ctime) < recent:
            self.listed[os_dir] = (key, names)
        return names

    def listing(self, api_dir, os_dir, status, depth):
        """The entries of a folder the app keeps: folders (walked) and result files."""
        if depth > MAX_DEPTH:
            raise Refused("bounds", f"folders nested deeper than {MAX_DEPTH}")
        try:
            names = self.names(api_dir, os_dir, status)
        except OSError as error:
            raise Refused("unreadable", f"{api_dir}: {error.strerror}") from None
        kept = []
        for name in names:
            self.check_bounds()
            os_path = os.path.join(os_dir, name)
            try:
                own = os.lstat(os_path)
            except OSError:
                continue
            is_link = stat.S_ISLNK(own.st_mode)
            if not (is_link or stat.S_ISREG(own.st_mode) or stat.S_ISDIR(own.st_mode)):
                continue
            target = own
            if is_link:
                try:
                    target = os.stat(os_path)
                except OSError as error:
                    # A broken link is listed as a file, as the server lists it.
                    if error.errno != errno.ENOENT:
                        continue
            if stat.S_ISDIR(target.st_mode):
                if not os.access(os_path, os.X_OK | os.R_OK):
                    continue
                kind = "directory"
            elif mimetype_of(name) == JSON_TYPE and not name.endswith(NOTEBOOK_SUFFIX):
                kind = "file"
            else:
                if is_link:
                    self.check_link(os_path)
                continue
            if is_link:
                self.check_link(os_path)
            api_path = f"{api_dir}/{name}"
            node = Node(name, api_path, os_path, own, target, kind)
            self.signature.append((api_path, kind, signature_of(own), signature_of(target)))
            if kind == "directory":
                node.children = self.listing(api_path, os_path, target, depth + 1)
            kept.append(node)
        return kept

    def changed(self, node):
        if self.since is None:
            return True
        limit = self.since - CHANGE_MARGIN_S
        return any(s.st_ctime >= limit or s.st_mtime >= limit for s in (node.status, node.target))

    def any_changed(self, nodes):
        return any(self.any_changed(n.children) if n.kind == "directory" else self.changed(n)
                   for n in nodes)

    def text(self, node):
        if not stat.S_ISREG(node.target.st_mode):
            raise Refused("unreadable", f"{node.api_path} is not a readable file")
        try:
            with open(node.os_path, "rb") as handle:
                # A read asks for as many bytes as the file holds: asked for the bound, Python makes
                # a buffer of that size for every file, which costs more than the whole walk.
                limit = min(os.fstat(handle.fileno()).st_size, MAX_FILE_BYTES) + 1
                data = handle.read(limit)
                if len(data) == limit:
                    data += handle.read(MAX_FILE_BYTES + 1 - len(data))
        except OSError as error:
            raise Refused("unreadable", f"{node.api_path}: {error.strerror}") from None
        if len(data) > MAX_FILE_BYTES:
            raise Refused("bounds", f"{node.api_path} is larger than {MAX_FILE_BYTES} bytes")
        self.text_bytes += len(data)
        if self.text_bytes > MAX_RESULT_BYTES:
            raise Refused("bounds", f"the result files hold more than {MAX_RESULT_BYTES} bytes")
        try:
            return data.decode("utf-8")
        except UnicodeError:
            return base64.encodebytes(data).decode("ascii")

    def entries_of(self, nodes):
        built = []
        for node in nodes:
            is_folder = node.kind == "directory"
            model = {
                "name": node.name,
                "path": node.api_path,
                "last_modified": instant(node.status.st_mtime),
                "created": instant(node.status.st_ctime),
                "content": None,
                "format": None,
                "mimetype": None if is_folder else JSON_TYPE,
                "size": None if is_folder else node.status.st_size,
                "writable": os.access(node.os_path, os.W_OK),
                "type": node.kind,
            }
            if is_folder:
                model["content"] = self.entries_of(node.children)
            elif self.changed(node):
                model["content"] = self.text(node)
            else:
                del model["content"]
            built.append(model)
        return built


def digest_of(signature):
    """Equal digests mean the same entries with the same status: names, sizes, times, modes."""
    return hashlib.sha256(repr(signature).encode("utf-8", "surrogateescape")).hexdigest()


def valid_project(project):
    parts = project.split("/")
    return (
        0 < len(project) <= 4096
        and all(part not in ("", ".", "..") and not part.startswith(".") for part in parts)
        and all(ch >= " " and ch != "\x7f" for ch in project)
    )


class Reader:
    """Answers requests for one server root, remembering what it found between them."""

    def __init__(self, root):
        self.root = root
        self.listings = {}

    def snapshot(self, project, since, digest):
        root = self.root
        if not os.path.isabs(root) or not os.path.isdir(root):
            raise Refused("root", "the server's root folder is not known")
        if not valid_project(project):
            raise Refused("project", "the project path is not a plain path below the root")
        os_project = os.path.normpath(os.path.join(root, *project.split("/")))
        try:
            status = os.stat(os_project)
        except OSError:
            status = None
        if status is None or not stat.S_ISDIR(status.st_mode):
            raise Refused("project", "the project is not a folder")
        now = time.time()
        walk = Walk(os.path.abspath(root), since, self.listings)
        walk.check_link(os_project)
        nodes = walk.listing(project, os_project, status, 0)
        self.listings = walk.listed
        current = digest_of(walk.signature)
        # A file rewritten within one tick of the file system's clock keeps its status: only a
        # result with nothing changed lately may say "unchanged".
        if digest == current and not walk.any_changed(nodes):
            return {"format": FORMAT, "now": now, "digest": current, "unchanged": True}
        return {"format": FORMAT, "now": now, "digest": current, "tree": walk.entries_of(nodes)}

    def answer(self, request):
        try:
            return self.snapshot(request["project"], request.get("since"), request.get("digest"))
        except Refused as refused:
            return {"format": FORMAT, "error": refused.kind, "detail": str(refused)}
        except (OSError, RecursionError) as error:
            return {"format": FORMAT, "error": "unreadable", "detail": str(error)}


def parse_request(text):
    """The request in `text`, checked; None for anything that is not one."""
    try:
        request = json.loads(text)
    except ValueError:
        return None
    if not isinstance(request, dict):
        return None
    nonce, project = request.get("nonce"), request.get("project")
    since, digest = request.get("since"), request.get("digest")
    if not (isinstance(nonce, str) and nonce.isascii() and nonce.isalnum() and len(nonce) <= 64):
        return None
    if not isinstance(project, str):
        return None
    if since is not None and (isinstance(since, bool) or not isinstance(since, (int, float))):
        return None
    if (since is None) != (digest is None) or (digest is not None and not isinstance(digest, str)):
        return None
    idle = request.get("idle", IDLE_SECONDS)
    if isinstance(idle, bool) or not isinstance(idle, (int, float)):
        return None
    if not 0 < idle <= MAX_IDLE_SECONDS:
        return None
    return request


def emit(out, nonce, result, deflate):
    # ASCII JSON (and base64) holds no line break of its own, so the lines can be cut anywhere and
    # joined again.
    payload = json.dumps(result, ensure_ascii=True, separators=(",", ":"))
    if len(payload) > MAX_RESULT_BYTES * 2:
        payload = json.dumps({"format": FORMAT, "error": "bounds",
                              "detail": "the result is too large"})
    if deflate:
        payload = base64.b64encode(zlib.compress(payload.encode("ascii"), 6)).decode("ascii")
    out.write(f"\n@@{nonce}@@BEGIN\n")
    for start in range(0, len(payload), LINE_BYTES):
        out.write(payload[start:start + LINE_BYTES] + "\n")
    out.write(f"@@{nonce}@@END {len(payload)}\n")
    out.flush()


def requests_from(stream, idle):
    """Each request line of `stream` (a file number) as it comes, until its end or a pause of
    `idle()` seconds without input."""
    pending = b""
    while True:
        ready, _, _ = select.select([stream], [], [], idle())
        if not ready:
            return
        chunk = os.read(stream, 65536)
        if not chunk:
            return
        pending += chunk
        *lines, pending = pending.split(b"\n")
        if len(pending) > MAX_REQUEST_BYTES:
            pending = b""
        for line in lines:
            line = line.strip()
            if line.startswith(b"#"):
                yield line[1:].decode("utf-8", "replace")


def quiet_terminal(stream):
    """No echo, no line editing: the typed requests reach the program as sent, of any length."""
    try:
        import termios
        import tty

        # At once, and keeping what was typed already: the default waits and drops pending input.
        tty.setraw(stream, termios.TCSANOW)
    except (ImportError, OSError):
        pass


def main(argv):
    if len(argv) != 3:
        print("usage: projectSnapshot.py ROOT REQUEST", file=sys.stderr)
        return 2
    first = parse_request(argv[2])
    if first is None:
        print("the request is not one", file=sys.stderr)
        return 2
    reader = Reader(argv[1])
    out = sys.stdout
    stdin = sys.stdin.fileno()
    # Before the first answer: the next request is typed as soon as it arrives.
    if os.isatty(stdin):
        quiet_terminal(stdin)
    emit(out, first["nonce"], reader.answer(first), first.get("deflate") is True)
    idle = first.get("idle", IDLE_SECONDS)
    for text in requests_from(stdin, lambda: idle):
        request = parse_request(text)
        if request is not None:
            idle = request.get("idle", IDLE_SECONDS)
            emit(out, request["nonce"], reader.answer(request), request.get("deflate") is True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
