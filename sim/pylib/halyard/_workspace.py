"""Where the Jupyter root lives, and the "/<root name>/..." path form the app expects.

The app drops the first two components of every absolute path it reads, so result files
must name paths as if the root folder sat directly below "/", wherever it really is.
"""
import os


class Workspace:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.name = os.path.basename(self.root)

    @classmethod
    def current(cls):
        return cls(os.environ.get("HALYARD_SIM_ROOT") or os.getcwd())

    def to_server_path(self, real_path):
        rel = os.path.relpath(os.path.realpath(real_path), self.root)
        if rel == os.pardir or rel.startswith(os.pardir + os.sep):
            raise ValueError(f"{real_path} lies outside the workspace {self.root}")
        tail = "" if rel == os.curdir else "/" + rel.replace(os.sep, "/")
        return f"/{self.name}{tail}"

    def resolve(self, path):
        """Real path for an absolute path in server form, a real absolute path, or a path
        relative to the working folder (the terminal starts in the root folder)."""
        path = os.fspath(path)
        prefix = f"/{self.name}/"
        if path.startswith(prefix) and not os.path.realpath(path).startswith(self.root + os.sep):
            return os.path.join(self.root, *[p for p in path[len(prefix):].split("/") if p])
        return os.path.abspath(path)


def task_seconds():
    """How long one simulated run takes; short by default so that tests stay quick."""
    text = os.environ.get("HALYARD_SIM_TASK_SECONDS", "3")
    try:
        seconds = float(text)
    except ValueError:
        raise ValueError(f"HALYARD_SIM_TASK_SECONDS must be a number, not {text!r}") from None
    if seconds < 0:
        raise ValueError("HALYARD_SIM_TASK_SECONDS must not be negative")
    return seconds
