#!/usr/bin/python3
"""Starts and stops the simulated GPU server: Jupyter Server plus the account service.

Everything started carries HALYARD_SIM_INSTANCE=<token> in its environment, so that stop
finds every process of this instance (terminal shells run in sessions of their own and
escape the server's process group) without matching anything by name.

The workspace is thrown away at every start unless `start --workspace DIR` names one to keep;
that one is seeded only when missing, and `--reset-workspace` seeds it again.
"""
import argparse
import fcntl
import json
import os
import secrets
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
ROOT_NAME = "workspace"
ROOT_MARKER = ".halyard-sim-root"
LOG_TAIL_LINES = 40


class SimError(Exception):
    pass


def state_dir():
    configured = os.environ.get("SIM_STATE_DIR")
    if configured:
        return os.path.abspath(configured)
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    return os.path.join(runtime, "halyard-sim") if runtime else f"/tmp/halyard-sim-{os.getuid()}"


def env_port(name):
    text = os.environ.get(name)
    if not text:
        return None
    if not text.isdigit() or not 0 < int(text) < 65536:
        raise SimError(f"{name} must be a port number, not {text!r}")
    return int(text)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def log_tail(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.readlines()[-LOG_TAIL_LINES:]
    except OSError:
        return f"(no log at {path})"
    return "".join(lines) or f"({path} is empty)"


def instance_pids(token):
    """Every live process whose environment carries this instance's token."""
    needle = f"\0HALYARD_SIM_INSTANCE={token}\0".encode()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read()
            with open(f"/proc/{entry}/stat", "rb") as f:
                zombie = f.read().rsplit(b")", 1)[1].split()[0] == b"Z"
        except OSError:
            continue
        if needle in b"\0" + environ and not zombie:
            pids.append(int(entry))
    return pids


def signal_all(pids, sig):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


def wait_gone(token, seconds, only=None):
    """Waits until no process of the instance (or none of `only`) is left."""
    def left():
        alive = instance_pids(token)
        return [p for p in alive if p in only] if only is not None else alive

    deadline = time.monotonic() + seconds
    while left():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.1)
    return True


def server_pids(state):
    try:
        with open(os.path.join(state, "pids.json")) as f:
            return list(json.load(f).values())
    except (OSError, ValueError):
        return []


def stop_instance(state, quiet=False):
    token_file = os.path.join(state, "instance")
    try:
        with open(token_file) as f:
            token = f.read().strip()
    except FileNotFoundError:
        if not quiet:
            print(f"simulated server not running (no instance in {state})")
        return
    pids = instance_pids(token)
    # The server first, so that it closes its terminals itself; then whatever is left
    # (jobs a shell sent to the background, orphans). Shells ignore SIGTERM but leave on
    # SIGHUP, like a closed terminal window; the toolkit stand-in marks its task "stopped".
    servers = [pid for pid in server_pids(state) if pid in pids]  # never a reused PID
    signal_all(servers, signal.SIGTERM)
    wait_gone(token, 10, only=servers)
    for sigs in ((signal.SIGTERM, signal.SIGHUP), (signal.SIGKILL,)):
        for sig in sigs:
            signal_all(instance_pids(token), sig)
        if wait_gone(token, 3):
            break
    left = instance_pids(token)
    if left:
        raise SimError(f"processes {left} of the simulated server did not end")
    for name in ("instance", "pids.json", "sim.env"):
        with_suppressed_missing(os.remove, os.path.join(state, name))
    if not quiet:
        print(f"simulated server stopped ({len(pids)} process(es) ended)")


def with_suppressed_missing(fn, *args):
    try:
        fn(*args)
    except FileNotFoundError:
        pass


def running_env(state):
    """The env file of a running instance, or None when it is not (fully) running."""
    try:
        with open(os.path.join(state, "instance")) as f:
            token = f.read().strip()
        with open(os.path.join(state, "sim.env")) as f:
            env_text = f.read()
    except OSError:
        return None
    servers = server_pids(state)
    alive = set(instance_pids(token))
    return env_text if servers and all(pid in alive for pid in servers) else None


def is_sim_root(path):
    return os.path.isfile(os.path.join(path, ROOT_MARKER))


def fresh_root(state, env):
    root = os.path.join(state, ROOT_NAME)
    if os.path.lexists(root):
        if not is_sim_root(root):
            raise SimError(f"{root} exists and was not made by the simulator; move it away")
        shutil.rmtree(root)
    os.makedirs(root)
    with open(os.path.join(root, ROOT_MARKER), "w") as f:
        f.write("Workspace of the simulated GPU server; replaced at every start.\n")
    seed(root, env)
    return root


def kept_root(path, reset, env):
    """A workspace kept between starts: seeded when missing, seeded again on reset.

    It is seeded in a hidden sibling folder of the same name (result files name the root
    folder) and moved into place complete, with its marker written last; so a seed cut short
    leaves only a hidden folder that the next start throws away, never a root that looks done.
    """
    root = os.path.abspath(path)
    parent, name = os.path.split(root)
    os.makedirs(parent, exist_ok=True)
    staging_prefix, discard_prefix = f".{name}.seeding-", f".{name}.discarded-"
    # Two instances may share one kept workspace; only one of them may seed or clean it.
    with open(os.path.join(parent, f".{name}.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for entry in os.listdir(parent):
            if entry.startswith((staging_prefix, discard_prefix)):
                shutil.rmtree(os.path.join(parent, entry))
        if os.path.lexists(root):
            if not os.path.isdir(root) or os.path.islink(root):
                raise SimError(f"{root} is not a folder; move it away or name another workspace")
            if os.listdir(root) and not is_sim_root(root):
                raise SimError(f"{root} holds files the simulator did not make; move them away "
                               "or name another workspace")
        discarded = None
        if is_sim_root(root):
            if not reset:
                return root, False
            discarded = os.path.join(tempfile.mkdtemp(prefix=discard_prefix, dir=parent), name)
            os.rename(root, discarded)
        staging = tempfile.mkdtemp(prefix=staging_prefix, dir=parent)
        try:
            seeded = os.path.join(staging, name)
            os.mkdir(seeded)
            seed(seeded, env)
            with open(os.path.join(seeded, ROOT_MARKER), "w") as f:
                f.write("Workspace of the simulated GPU server, kept between starts "
                        "(start --workspace); --reset-workspace seeds it again.\n")
            os.rename(seeded, root)  # replaces nothing but an empty folder
        except BaseException:
            if discarded and not os.path.lexists(root):
                os.rename(discarded, root)  # a reset that failed keeps the old workspace
            raise
        finally:
            shutil.rmtree(staging)
        if discarded:
            shutil.rmtree(os.path.dirname(discarded))
        return root, True


def seed(root, env):
    subprocess.run([PYTHON, os.path.join(HERE, "seed_workspace.py"), root], env=env, check=True)


def load_config():
    path = os.environ.get("SIM_CONFIG") or os.path.join(HERE, "config.json")
    try:
        with open(path, encoding="utf-8") as f:
            config = json.load(f)
    except (OSError, ValueError) as e:
        raise SimError(f"cannot read the simulator configuration {path}: {e}") from None
    demo = next((a for a in config.get("accounts", [])
                 if a.get("email") == config.get("demo_account")), None)
    if demo is None:
        raise SimError(f"{path}: \"demo_account\" must name one of the \"accounts\"")
    if any(c in demo["password"] for c in "\r\n"):
        raise SimError(f"{path}: the demo password must be one line")
    return path, config, demo


def http_ok(url, token=""):
    request = urllib.request.Request(url)
    if token:
        request.add_header("Authorization", f"token {token}")
    try:
        with urllib.request.urlopen(request, timeout=2) as answer:
            return 200 <= answer.status < 300
    except (urllib.error.URLError, OSError):
        return False


def wait_until(check, proc, what, log, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return
        if proc.poll() is not None:
            raise SimError(f"{what} exited with code {proc.returncode} while starting.\n"
                           f"--- last lines of {log} ---\n{log_tail(log)}")
        time.sleep(0.2)
    raise SimError(f"{what} did not answer within {seconds} s.\n"
                   f"--- last lines of {log} ---\n{log_tail(log)}")


def spawn(args, env, log, cwd=None):
    with open(log, "wb") as out:
        return subprocess.Popen(args, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, start_new_session=True)


def server_access():
    """The token and base path the server is started with: none and "/" unless SIM_JUPYTER_TOKEN
    and SIM_JUPYTER_BASE_URL ask for the shape of a hub's single-user server."""
    token = os.environ.get("SIM_JUPYTER_TOKEN") or ""
    if not all(c.isalnum() or c in "-_." for c in token) or len(token) > 256:
        raise SimError("SIM_JUPYTER_TOKEN may hold only letters, digits, '-', '_' and '.'")
    base = os.environ.get("SIM_JUPYTER_BASE_URL") or "/"
    parts = [p for p in base.split("/") if p]
    if not base.startswith("/") or any(not all(c.isalnum() or c in "-_." for c in p)
                                       or p in (".", "..") for p in parts):
        raise SimError(f"SIM_JUPYTER_BASE_URL must be a path such as /user/alice/, not {base!r}")
    return token, "/" + "".join(p + "/" for p in parts)


def terminal_settings():
    """How the server's terminals are set up: by default a plain bash on the instance's PATH.
    SIM_TERMINALS=off starts the server without terminals, and SIM_TERMINAL_PATH gives the
    terminals' shells a PATH of their own (e.g. one without python3), as servers in the field may
    have them."""
    if (os.environ.get("SIM_TERMINALS") or "on") not in ("on", "off"):
        raise SimError("SIM_TERMINALS must be on or off")
    if os.environ.get("SIM_TERMINALS") == "off":
        return ["--ServerApp.terminals_enabled=False"]
    shell = ["/bin/bash", "--noprofile", "--norc"]
    path = os.environ.get("SIM_TERMINAL_PATH")
    if path is not None:
        if any(not os.path.isabs(part) for part in path.split(":")):
            raise SimError(f"SIM_TERMINAL_PATH must hold absolute folders only, not {path!r}")
        shell = ["/usr/bin/env", f"PATH={path}", *shell]
    return [f"--ServerApp.terminado_settings={json.dumps({'shell_command': shell})}"]


def server_options(root):
    """How the server serves the workspace and its terminals, whoever starts it: this simulator,
    or a hub starting it as a user's single-user server."""
    return [
        "--ServerApp.open_browser=False", "--ServerApp.allow_root=True",
        f"--ServerApp.root_dir={root}",
        "--ServerApp.disable_check_xsrf=True",
        "--FileContentsManager.delete_to_trash=False",
        "--FileContentsManager.always_delete_dir=True",
        *terminal_settings(),
    ]


def jupyter_args(port, root, token="", base_url="/"):
    return [
        PYTHON, "-m", "jupyter_server",
        "--ServerApp.ip=127.0.0.1", f"--ServerApp.port={port}", "--ServerApp.port_retries=0",
        f"--ServerApp.token={token}", f"--ServerApp.base_url={base_url}",
        *server_options(root),
    ]


def env_value(env_text, key):
    for line in env_text.splitlines():
        if line.startswith(key + "="):
            return "".join(shlex.split(line[len(key) + 1:]))
    return None


def start(state, workspace=None, reset=False):
    running = running_env(state)
    if running is not None:
        current = env_value(running, "WORKSPACE_DIR")
        if reset:
            raise SimError(f"the simulated server of {state} is running on {current}; stop it "
                           f"with {HERE}/stop.sh before resetting its workspace")
        if workspace and os.path.realpath(workspace) != os.path.realpath(current or ""):
            raise SimError(f"the simulated server of {state} is already running on {current}, "
                           f"not on {os.path.abspath(workspace)}; stop it with {HERE}/stop.sh "
                           "first")
        sys.stdout.write(running)
        print(f"# already running; stop with {HERE}/stop.sh", file=sys.stderr)
        return
    stop_instance(state, quiet=True)
    try:
        launch(state, workspace, reset)
    except BaseException:
        stop_instance(state, quiet=True)
        raise


def instance_env(state, token, task_seconds):
    """The environment of everything the instance starts (servers, terminals, runs)."""
    home = os.path.join(state, "home")
    os.makedirs(home, exist_ok=True)
    return {
        "PATH": f"{HERE}/bin:/usr/sbin:/usr/bin:/sbin:/bin",
        "PYTHONPATH": os.path.join(HERE, "pylib"),
        "PYTHONDONTWRITEBYTECODE": "1",
        "HOME": home,
        "LANG": "C.UTF-8",
        "USER": os.environ.get("USER", "root"),
        "JUPYTER_CONFIG_DIR": os.path.join(home, ".jupyter"),
        "JUPYTER_DATA_DIR": os.path.join(home, ".local/share/jupyter"),
        "JUPYTER_RUNTIME_DIR": os.path.join(state, "runtime"),
        "HALYARD_SIM_INSTANCE": token,
        "HALYARD_SIM_STATE_DIR": state,
        "HALYARD_SIM_TASK_SECONDS": task_seconds,
    }


def settle_delay():
    """SIM_SETTLE_SEEDED_SECONDS: the seeded runs shown in progress finish that long after the
    start, as the simulator's own runs do; unset or empty, they stay in progress for good."""
    text = os.environ.get("SIM_SETTLE_SEEDED_SECONDS") or ""
    try:
        if text and not 0 <= float(text) < 86400:
            raise ValueError
    except ValueError:
        raise SimError(f"SIM_SETTLE_SEEDED_SECONDS must be a number of seconds below a day, "
                       f"not {text!r}") from None
    return text


def launch(state, workspace, reset):
    config_path, config, demo = load_config()
    task_seconds = os.environ.get("SIM_TASK_SECONDS") or str(config.get("task_seconds", 3))
    try:
        float(task_seconds)
    except ValueError:
        raise SimError(f"SIM_TASK_SECONDS must be a number, not {task_seconds!r}") from None
    settle_seconds = settle_delay()
    jupyter_port, account_port = env_port("SIM_JUPYTER_PORT"), env_port("SIM_ACCOUNT_PORT")
    start_timeout = float(os.environ.get("SIM_START_TIMEOUT") or 60)

    token = secrets.token_hex(12)
    with open(os.path.join(state, "instance"), "w") as f:
        f.write(token + "\n")
    env = instance_env(state, token, task_seconds)
    if workspace:
        root, seeded = kept_root(workspace, reset, env)
        print(f"# {'seeded a new' if seeded else 'kept the'} workspace {root}", file=sys.stderr)
    else:
        root = fresh_root(state, env)
    env["HALYARD_SIM_ROOT"] = root

    account_log = os.path.join(state, "account.log")
    port_file = os.path.join(state, "account.port")
    with_suppressed_missing(os.remove, port_file)
    account = spawn([PYTHON, os.path.join(HERE, "account_service.py"), "--config", config_path,
                     "--port", str(account_port or 0), "--port-file", port_file], env, account_log)
    wait_until(lambda: os.path.exists(port_file), account, "the account service", account_log,
               start_timeout)
    with open(port_file) as f:
        account_url = f"http://127.0.0.1:{f.read().strip()}"
    wait_until(lambda: http_ok(account_url + "/api/v3/health"), account, "the account service",
               account_log, start_timeout)
    env["HALYARD_SIM_ACCOUNT_URL"] = account_url

    jupyter_token, base_url = server_access()
    jupyter_log = os.path.join(state, "jupyter.log")
    for attempt in range(3):
        port = jupyter_port or free_port()
        jupyter = spawn(jupyter_args(port, root, jupyter_token, base_url), env, jupyter_log,
                        cwd=root)
        jupyter_url = f"http://127.0.0.1:{port}{base_url.rstrip('/')}"
        # Another server may answer on a port that ours failed to bind; the runtime file
        # named after our process shows that ours is the one listening.
        server_info = os.path.join(env["JUPYTER_RUNTIME_DIR"], f"jpserver-{jupyter.pid}.json")
        try:
            wait_until(lambda: os.path.exists(server_info)
                       and http_ok(jupyter_url + "/api/status", jupyter_token),
                       jupyter, "Jupyter Server", jupyter_log, start_timeout)
            break
        except SimError:
            # A port picked here can be taken by someone else before the server binds it.
            if jupyter_port or attempt == 2 or jupyter.poll() is None \
                    or "already in use" not in log_tail(jupyter_log):
                raise

    with open(os.path.join(state, "pids.json"), "w") as f:
        json.dump({"jupyter": jupyter.pid, "account": account.pid}, f)
    if settle_seconds:
        # Runs in the instance's environment, so that stop ends it with everything else.
        spawn([PYTHON, os.path.join(HERE, "settle_seeded.py"), root, settle_seconds], env,
              os.path.join(state, "settle.log"))
    values = [
        ("JUPYTER_URL", jupyter_url),
        ("JUPYTER_IP", "http://127.0.0.1"),
        ("JUPYTER_PORT", str(port)),
        # Empty and "/" for a server without a token or a base path.
        ("JUPYTER_TOKEN", jupyter_token),
        ("JUPYTER_BASE_URL", base_url),
        ("ACCOUNT_URL", account_url),
        ("ACCOUNT_LOGIN_URL", account_url + "/api/v3/auth/login"),
        ("DEMO_EMAIL", demo["email"]),
        ("DEMO_PASSWORD", demo["password"]),
        ("DEMO_PROJECT", "demo-project"),
        ("WORKSPACE_DIR", root),
        ("SIM_STATE_DIR", state),
        ("SIM_TASK_SECONDS", task_seconds),
        ("SIM_SETTLE_SEEDED_SECONDS", settle_seconds),
        ("JUPYTER_PID", str(jupyter.pid)),
        ("ACCOUNT_PID", str(account.pid)),
    ]
    text = "".join(f"{k}={shlex.quote(v)}\n" for k, v in values)
    env_file = os.path.join(state, "sim.env")
    fd = os.open(env_file + ".tmp", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(text)
    os.replace(env_file + ".tmp", env_file)
    sys.stdout.write(text)


# A training as a user's script runs it, signed in with the demo account; its arguments come in
# the environment so that the password is not on a command line.
TRAIN_SCRIPT = """
import os
from halyard import Halyard
from halyard._catalog import TASK_FOLDERS
from halyard.trainer.augmentations import Normalize, Resize, ToTensor
from halyard.trainer.optimizers import AdamW
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp

a = {k[len("SIM_TRAIN_"):].lower(): v for k, v in os.environ.items() if k.startswith("SIM_TRAIN_")}
trainer = Halyard(a["email"], a["password"]).trainer(a["task"])
trainer.set_dataset(f"datasets/{TASK_FOLDERS[a['task']]}/{a['dataset']}")
trainer.set_model_config(model_name=a["model"], img_size=int(a["img_size"]))
trainer.set_augmentation_config(train_transforms=[Resize(), ToTensor(), Normalize()],
                                inference_transforms=[Resize(), ToTensor(), Normalize()])
trainer.set_training_config(epochs=int(a["epochs"]), batch_size=16, optimizer=AdamW(lr=0.001),
                            scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=1))
trainer.train(gpus="0", project_name=a["name"], output_dir=f"{a['project']}/Trained models")
"""

TRAIN_MODELS = {"detection": ("YOLOX-S", "coco-mini", 640),
                "classification": ("ResNet18", "cifar10-mini", 224),
                "segmentation": ("SegFormer-B0", "cityscapes-mini", 512)}


def train(state, project, name, task, epochs, epoch_seconds):
    """Starts a training in the running instance that grows by one epoch every `epoch_seconds`
    and ends "completed"; returns once its record exists and prints the model folder."""
    running = running_env(state)
    if running is None:
        raise SimError(f"the simulated server of {state} is not running; start it first")
    with open(os.path.join(state, "instance")) as f:
        token = f.read().strip()
    root = env_value(running, "WORKSPACE_DIR")
    if not os.path.isdir(os.path.join(root, project)):
        raise SimError(f"no project {project!r} in {root}")
    folder = os.path.join(root, project, "Trained models", name)
    if os.path.exists(folder):
        raise SimError(f"{project}/Trained models/{name} exists already")
    _, _, demo = load_config()
    model, dataset, img_size = TRAIN_MODELS[task]
    env = instance_env(state, token, str(epochs * epoch_seconds))
    env.update({
        "HALYARD_SIM_ROOT": root,
        "HALYARD_SIM_ACCOUNT_URL": env_value(running, "ACCOUNT_URL"),
        "SIM_TRAIN_EMAIL": demo["email"], "SIM_TRAIN_PASSWORD": demo["password"],
        "SIM_TRAIN_TASK": task, "SIM_TRAIN_MODEL": model, "SIM_TRAIN_DATASET": dataset,
        "SIM_TRAIN_IMG_SIZE": str(img_size), "SIM_TRAIN_EPOCHS": str(epochs),
        "SIM_TRAIN_PROJECT": project, "SIM_TRAIN_NAME": name,
    })
    log = os.path.join(state, f"train-{secrets.token_hex(4)}.log")
    proc = spawn([PYTHON, "-c", TRAIN_SCRIPT], env, log, cwd=root)
    wait_until(lambda: os.path.exists(os.path.join(folder, "metadata.json")), proc,
               "the training", log, 30)
    print(f"{project}/Trained models/{name}")


def positive_int(text):
    value = int(text)
    if value <= 0:
        raise argparse.ArgumentTypeError(f"{text} is not a whole number above 0")
    return value


def positive_float(text):
    value = float(text)
    if not value > 0:
        raise argparse.ArgumentTypeError(f"{text} is not a number above 0")
    return value


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="simctl.py")
    commands = parser.add_subparsers(dest="command", required=True)
    start_cmd = commands.add_parser("start", help="start the simulated GPU server")
    start_cmd.add_argument("--workspace", metavar="DIR",
                           help="keep the workspace root in DIR between starts (seeded when "
                                "missing) instead of a fresh one in the state folder")
    start_cmd.add_argument("--reset-workspace", action="store_true",
                           help="throw the kept workspace away and seed it again")
    commands.add_parser("stop", help="stop every process of the simulated GPU server")
    train_cmd = commands.add_parser(
        "train", help="start a training in the running server whose curves grow epoch by epoch")
    train_cmd.add_argument("project", help="a project folder of the workspace")
    train_cmd.add_argument("name", help="the new model folder under \"Trained models\"")
    train_cmd.add_argument("--task", choices=sorted(TRAIN_MODELS), default="detection")
    train_cmd.add_argument("--epochs", type=positive_int, default=30)
    train_cmd.add_argument("--epoch-seconds", type=positive_float, default=1.0,
                           help="seconds between two epochs (default 1)")
    args = parser.parse_args(argv)
    if args.command == "start" and args.reset_workspace and not args.workspace:
        parser.error("--reset-workspace needs --workspace DIR (without it every start "
                     "seeds a fresh workspace anyway)")
    return args


def main():
    args = parse_args(sys.argv[1:])
    state = state_dir()
    os.makedirs(state, mode=0o700, exist_ok=True)
    with open(os.path.join(state, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            if args.command == "start":
                start(state, args.workspace, args.reset_workspace)
            elif args.command == "train":
                train(state, args.project, args.name, args.task, args.epochs,
                      args.epoch_seconds)
            else:
                stop_instance(state)
        except (SimError, subprocess.CalledProcessError, OSError) as e:
            sys.exit(f"halyard-sim: {e}")


if __name__ == "__main__":
    main()
