"""Reads one project folder of a Jupyter server's root in one go, as the app's reading of it over
the contents interface would find it, and prints the result for the app between two marker lines.

Usage: python3 -I projectSnapshot.py ROOT PROJECT NONCE [SINCE DIGEST]

ROOT is the server's root folder, PROJECT the project's path below it ("/"-separated), NONCE the
word that marks this run's lines. With SINCE (seconds, from an earlier result's "now") and DIGEST
(that result's "digest"), the result says "unchanged" when the listing is still the same, and
otherwise leaves out the text of every result file that has not changed since then.

Standard library only; reads only below ROOT, follows no link out of it, writes nothing but its
standard output. Whatever it cannot read exactly as the server would, it reports as an error, and
the app reads the project over the contents interface instead.
"""

import base64
import errno
import fnmatch
import hashlib
import json
import mimetypes
import os
import stat
import sys
import time
from datetime import datetime, timezone

FORMAT = 1
# The server's own listing rules: names it never lists, and the file type the app reads.
HIDE_GLOBS = ["__pycache__", "*.pyc", "*.pyo", ".DS_Store", "*.so", "*.dylib", "*~"]
JSON_TYPE = "application/json"
NOTEBOOK_SUFFIX = ".ipynb"
# Bounds: past them the app is better served by the contents interface, one request at a time.
MAX_FILE_BYTES = 16 * 1024 * 1024
MAX_RESULT_BYTES = 64 * 1024 * 1024
MAX_SECONDS = 20.0
MAX_DEPTH = 64
MAX_ENTRIES = 200_000
# A file whose status changed this close before the last result may have been missed by it: the
# file system's clock is coarser than the one that stamped the result.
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


def is_file_hidden(os_path, status):
    if os.path.basename(os_path).startswith("."):
        return True
    if stat.S_ISLNK(status.st_mode):
        try:
            status = os.stat(os_path)
        except OSError as error:
            if error.errno == errno.ENOENT:
                return False
            raise
    if stat.S_ISDIR(status.st_mode) and not os.access(os_path, os.X_OK | os.R_OK):
        return True
    return False


class Walk:
    def __init__(self, root, since):
        self.root = root
        self.real_root = os.path.realpath(root)
        self.since = since
        self.started = time.monotonic()
        self.entries = 0
        self.text_bytes = 0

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

    def entry(self, api_path, os_path, status):
        kind = "directory" if os.path.isdir(os_path) else "file"
        if kind == "file" and api_path.endswith(NOTEBOOK_SUFFIX):
            kind = "notebook"
        return {
            "name": api_path.rsplit("/", 1)[-1],
            "path": api_path,
            "last_modified": instant(status.st_mtime),
            "created": instant(status.st_ctime),
            "content": None,
            "format": None,
            "mimetype": mimetypes.guess_type(os_path)[0] if kind == "file" else None,
            "size": None if kind == "directory" else status.st_size,
            "writable": os.access(os_path, os.W_OK),
            "type": kind,
        }

    def listing(self, api_dir, os_dir):
        listed = []
        for name in os.listdir(os_dir):
            self.check_bounds()
            try:
                name.encode("utf-8")
            except UnicodeEncodeError:
                raise Refused("name", f"a name in {api_dir} is not UTF-8") from None
            os_path = os.path.join(os_dir, name)
            try:
                status = os.lstat(os_path)
            except OSError:
                continue
            is_link = stat.S_ISLNK(status.st_mode)
            if not (is_link or stat.S_ISREG(status.st_mode) or stat.S_ISDIR(status.st_mode)):
                continue
            if any(fnmatch.fnmatch(name, glob) for glob in HIDE_GLOBS):
                continue
            try:
                if is_file_hidden(os_path, status):
                    continue
            except OSError:
                continue
            if is_link:
                self.check_link(os_path)
            listed.append((self.entry(f"{api_dir}/{name}", os_path, status), os_path))
        return listed

    def changed(self, os_path):
        if self.since is None:
            return True
        try:
            statuses = [os.lstat(os_path), os.stat(os_path)]
        except OSError:
            return True
        limit = self.since - CHANGE_MARGIN_S
        return any(s.st_ctime >= limit or s.st_mtime >= limit for s in statuses)

    def text(self, api_path, os_path):
        if not os.path.isfile(os_path):
            raise Refused("unreadable", f"{api_path} is not a readable file")
        try:
            with open(os_path, "rb") as handle:
                data = handle.read(MAX_FILE_BYTES + 1)
        except OSError as error:
            raise Refused("unreadable", f"{api_path}: {error.strerror}") from None
        if len(data) > MAX_FILE_BYTES:
            raise Refused("bounds", f"{api_path} is larger than {MAX_FILE_BYTES} bytes")
        self.text_bytes += len(data)
        if self.text_bytes > MAX_RESULT_BYTES:
            raise Refused("bounds", f"the result files hold more than {MAX_RESULT_BYTES} bytes")
        try:
            return data.decode("utf-8")
        except UnicodeError:
            return base64.encodebytes(data).decode("ascii")

    def tree(self, api_dir, os_dir, depth):
        if depth > MAX_DEPTH:
            raise Refused("bounds", f"folders nested deeper than {MAX_DEPTH}")
        try:
            listed = self.listing(api_dir, os_dir)
        except OSError as error:
            raise Refused("unreadable", f"{api_dir}: {error.strerror}") from None
        kept = []
        for model, os_path in listed:
            if model["type"] == "directory":
                model["content"] = self.tree(model["path"], os_path, depth + 1)
            elif model["mimetype"] == JSON_TYPE:
                if self.changed(os_path):
                    model["content"] = self.text(model["path"], os_path)
                else:
                    del model["content"]
            else:
                continue
            kept.append(model)
        return kept


def digest_of(tree):
    """The listing without the texts: equal digests mean the same names, sizes and times."""

    def bare(entries):
        return [
            {k: (bare(v) if k == "content" and isinstance(v, list) else v)
             for k, v in entry.items() if k != "content" or isinstance(v, list)}
            for entry in entries
        ]

    text = json.dumps(bare(tree), sort_keys=True, ensure_ascii=True)
    return hashlib.sha256(text.encode("ascii")).hexdigest()


def valid_project(project):
    parts = project.split("/")
    return (
        0 < len(project) <= 4096
        and all(part not in ("", ".", "..") and not part.startswith(".") for part in parts)
        and all(ch >= " " and ch != "\x7f" for ch in project)
    )


def snapshot(root, project, since, digest):
    if not os.path.isabs(root) or not os.path.isdir(root):
        raise Refused("root", "the server's root folder is not known")
    if not valid_project(project):
        raise Refused("project", "the project path is not a plain path below the root")
    os_project = os.path.normpath(os.path.join(root, *project.split("/")))
    if not os.path.isdir(os_project):
        raise Refused("project", "the project is not a folder")
    now = time.time()
    walk = Walk(os.path.abspath(root), since)
    walk.check_link(os_project)
    tree = walk.tree(project, os_project, 0)
    current = digest_of(tree)
    if digest is not None and digest == current:
        return {"format": FORMAT, "now": now, "digest": current, "unchanged": True}
    return {"format": FORMAT, "now": now, "digest": current, "tree": tree}


def emit(nonce, result):
    # ASCII JSON holds no line break of its own, so the lines can be cut anywhere and joined again.
    payload = json.dumps(result, ensure_ascii=True, separators=(",", ":"))
    if len(payload) > MAX_RESULT_BYTES * 2:
        payload = json.dumps({"format": FORMAT, "error": "bounds",
                              "detail": "the result is too large"})
    out = sys.stdout
    out.write(f"\n@@{nonce}@@BEGIN\n")
    for start in range(0, len(payload), LINE_BYTES):
        out.write(payload[start:start + LINE_BYTES] + "\n")
    out.write(f"@@{nonce}@@END {len(payload)}\n")
    out.flush()


def main(argv):
    if len(argv) not in (4, 6):
        print("usage: projectSnapshot.py ROOT PROJECT NONCE [SINCE DIGEST]", file=sys.stderr)
        return 2
    root, project, nonce = argv[1], argv[2], argv[3]
    if not nonce.isalnum() or len(nonce) > 64:
        print("the nonce must be letters and digits", file=sys.stderr)
        return 2
    since, digest = None, None
    if len(argv) == 6:
        try:
            since = float(argv[4])
        except ValueError:
            since = None
        digest = argv[5] if since is not None else None
    try:
        result = snapshot(root, project, since, digest)
    except Refused as refused:
        result = {"format": FORMAT, "error": refused.kind, "detail": str(refused)}
    except (OSError, RecursionError) as error:
        result = {"format": FORMAT, "error": "unreadable", "detail": str(error)}
    emit(nonce, result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
