"""Helpers shared by the simulator's tests: a seeded workspace, the account service, scripts."""
import json
import os
import subprocess
import tempfile
import time

SIM = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = "/usr/bin/python3"


def write_config(folder, accounts):
    path = os.path.join(folder, "accounts.json")
    with open(path, "w") as f:
        json.dump({"accounts": accounts}, f)
    return path


class AccountService:
    """The real account service stand-in, on a free loopback port."""

    def __init__(self, accounts):
        self._tmp = tempfile.TemporaryDirectory()
        config = write_config(self._tmp.name, accounts)
        port_file = os.path.join(self._tmp.name, "port")
        self._proc = subprocess.Popen(
            [PYTHON, "-B", os.path.join(SIM, "account_service.py"), "--config", config,
             "--port-file", port_file],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not os.path.exists(port_file):
            if self._proc.poll() is not None:
                raise RuntimeError("account service did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.url = f"http://127.0.0.1:{f.read().strip()}"

    def close(self):
        self._proc.terminate()
        self._proc.wait()
        self._tmp.cleanup()


class SeededWorkspace:
    """A workspace root filled by the seed script, with the root named like the app expects."""

    def __init__(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.root = os.path.join(os.path.realpath(self._tmp.name), "ws-root")
        self.state = os.path.join(self._tmp.name, "state")
        os.makedirs(self.root)
        os.makedirs(self.state)
        subprocess.run([PYTHON, "-B", os.path.join(SIM, "seed_workspace.py"), self.root],
                       check=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def server_path(self, *parts):
        return "/ws-root/" + "/".join(parts)

    def read(self, *parts):
        with open(self.path(*parts)) as f:
            return json.load(f)

    def env(self, account_url, seconds="0", **extra):
        return {
            **extra,
            "PATH": f"{SIM}/bin:/usr/bin:/bin",
            "PYTHONPATH": os.path.join(SIM, "pylib"),
            "PYTHONDONTWRITEBYTECODE": "1",
            "HALYARD_SIM_ROOT": self.root,
            "HALYARD_SIM_STATE_DIR": self.state,
            "HALYARD_SIM_ACCOUNT_URL": account_url,
            "HALYARD_SIM_TASK_SECONDS": seconds,
        }

    def run(self, script, account_url, seconds="0", **extra_env):
        """Runs a script the way the app's terminals do: `python -` from the root folder."""
        return subprocess.run(["python", "-"], input=script, text=True, capture_output=True,
                              cwd=self.root, env=self.env(account_url, seconds, **extra_env),
                              timeout=120)

    def start(self, script, account_url, seconds):
        proc = subprocess.Popen(["python", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, cwd=self.root,
                                env=self.env(account_url, seconds))
        proc.stdin.write(script)
        proc.stdin.close()
        return proc

    def close(self):
        self._tmp.cleanup()
