"""The life of one run: its record stays "in_progress" until it completes, fails or is stopped."""
import contextlib
import os
import signal
import time
from datetime import datetime

from halyard import _records

FOLDER_CREATED = "The folder has been created."
JSON_SAVED = "JSON file saved"


def log(message, level="INFO"):
    stamp = datetime.now().strftime("%Y-%m-%d %H:%M:%S")
    print(f"{stamp} | {level:<7} | {message}", flush=True)


class _Stopped(BaseException):
    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def _raise_stopped(signum, _frame):
    raise _Stopped(signum)


class TaskRun:
    """Context for the part of a run that follows the creation of its output.

    `save(status, error_detail)` rewrites the run's record. A failure inside the context
    becomes status "error" with its details, and the caller carries on (a script that
    loops over several runs goes on with the next one, as the toolkit does). SIGTERM,
    SIGHUP (terminal closed) and SIGINT mark the record "stopped" and end the process.
    """

    _SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)

    def __init__(self, what, save):
        self._what = what
        self._save = save
        self._previous = {}
        self.failed = False

    def __enter__(self):
        for sig in self._SIGNALS:
            self._previous[sig] = signal.signal(sig, _raise_stopped)
        return self

    def __exit__(self, _type, exc, _tb):
        for sig, handler in self._previous.items():
            signal.signal(sig, handler)
        if exc is None:
            return False
        if isinstance(exc, _Stopped):
            # A second signal (stop sends SIGTERM and SIGHUP) must not cut the save short.
            for sig in self._SIGNALS:
                signal.signal(sig, signal.SIG_IGN)
            name = signal.Signals(exc.signum).name
            self._save("stopped", _records.stopped_detail(name))
            log(f"{self._what} stopped by {name}.", "WARNING")
            raise SystemExit(128 + exc.signum)
        if isinstance(exc, Exception):
            self.failed = True
            self._save("error", _records.error_detail(exc))
            log(f"{self._what} failed: {type(exc).__name__}: {exc}", "ERROR")
            return True
        return False


def pace(steps, seconds):
    """Yields 1..steps, spread evenly over `seconds` of wall time."""
    start = time.monotonic()
    for step in range(1, steps + 1):
        delay = start + seconds * step / steps - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        yield step


@contextlib.contextmanager
def gpu_job(gpus, command):
    """Lets the simulated gpustat show this process as busy on `gpus` while it trains."""
    state = os.environ.get("HALYARD_SIM_STATE_DIR")
    if not state:
        yield
        return
    folder = os.path.join(state, "gpu-jobs")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"{os.getpid()}.json")
    _records.write_json(path, {"pid": os.getpid(), "gpus": gpus, "command": command})
    try:
        yield
    finally:
        with contextlib.suppress(FileNotFoundError):
            os.remove(path)


# Made first in every output folder; hidden, as Jupyter leaves dot files out of its listings.
_CLAIM = ".halyard-run"


def create_output_folder(folder):
    """Creates a run's output folder; refuses one that already holds results, and one that
    another run started at the same moment has claimed."""
    if os.path.isdir(folder) and os.listdir(folder):
        raise FileExistsError(f"The output folder {folder} already exists and is not empty.")
    os.makedirs(folder, exist_ok=True)
    try:
        os.close(os.open(os.path.join(folder, _CLAIM), os.O_CREAT | os.O_EXCL | os.O_WRONLY))
    except FileExistsError:
        raise FileExistsError(
            f"The output folder {folder} is already used by another run.") from None


def announce_folder(folder):
    log(f"Output folder: {folder}")
    print(FOLDER_CREATED, flush=True)

