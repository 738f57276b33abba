"""A record of what scripts hand to the package, for tests of the scripts the app types.

HALYARD_SIM_CALL_LOG names a JSON-lines file: each call of the package's interface appends
{"call": name, "arguments": {...}} before it does anything else, so a call that then fails is
recorded too. Arguments are recorded as the script passed them (enumeration members, optimizer,
scheduler and transform objects with the arguments they were built with); a password only as
its SHA-256, so that no file holds it in the clear.

HALYARD_SIM_DRY_RUN=1 makes those calls record and return without signing in, checking their
arguments or writing anything, so that any value at all can travel through a terminal to here.
"""
import enum
import functools
import hashlib
import inspect
import json
import os

LOG_VARIABLE = "HALYARD_SIM_CALL_LOG"
DRY_RUN_VARIABLE = "HALYARD_SIM_DRY_RUN"


def dry_run():
    return os.environ.get(DRY_RUN_VARIABLE, "") not in ("", "0")


def describe(value):
    """A JSON form of an argument that tells apart everything a script can pass."""
    if isinstance(value, enum.Enum):
        return {"enum": f"{type(value).__name__}.{value.name}"}
    if value is None or isinstance(value, (bool, int, float, str)):
        return value
    if isinstance(value, (list, tuple)):
        return [describe(item) for item in value]
    if isinstance(value, dict):
        return {str(key): describe(item) for key, item in value.items()}
    given = getattr(value, "given_arguments", {})
    return {"class": type(value).__name__, **{k: describe(v) for k, v in given.items()}}


def _secret(value):
    if isinstance(value, str):
        return {"sha256": hashlib.sha256(value.encode("utf-8", "surrogatepass")).hexdigest()}
    return describe(value)


def _append(name, arguments):
    path = os.environ.get(LOG_VARIABLE)
    if not path:
        return
    described = {key: _secret(value) if key == "password" else describe(value)
                 for key, value in arguments.items()}
    line = json.dumps({"call": name, "arguments": described}, ensure_ascii=True) + "\n"
    # One write per line on an appending file: calls of scripts running side by side do not
    # interleave within a line.
    with open(path, "a", encoding="ascii") as log_file:
        log_file.write(line)


def recorded(name, in_dry_run=None):
    """Records each call of the decorated function under `name`. In a dry run the function
    itself is skipped and `in_dry_run` (same arguments) gives the result, None without it."""
    def wrap(function):
        signature = inspect.signature(function)

        @functools.wraps(function)
        def call(*args, **kwargs):
            # Unknown or missing keywords fail here, as they would in the real call.
            bound = signature.bind(*args, **kwargs)
            _append(name, {k: v for k, v in bound.arguments.items() if k != "self"})
            if dry_run():
                return in_dry_run(*args, **kwargs) if in_dry_run else None
            return function(*args, **kwargs)
        return call
    return wrap


def keeps_arguments(init):
    """Lets `describe` show how an object was built: the arguments passed to its __init__,
    without the defaults it filled in."""
    signature = inspect.signature(init)

    @functools.wraps(init)
    def call(self, *args, **kwargs):
        bound = signature.bind(self, *args, **kwargs)
        self.given_arguments = {k: v for k, v in bound.arguments.items() if k != "self"}
        init(self, *args, **kwargs)
    return call


def unchecked(cls):
    """An instance whose recorded methods a dry run calls: built without its checks."""
    return lambda *_args, **_kwargs: cls.__new__(cls)
