"""simctl train: a training in the running server whose curves grow epoch by epoch."""
import json
import os
import shlex
import subprocess
import tempfile
import time
import unittest

from support import PYTHON, SIM

SIMCTL = os.path.join(SIM, "simctl.py")


class TrainCommandTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("SIM_")}
        self.env["SIM_STATE_DIR"] = os.path.join(tmp.name, "state")
        self.addCleanup(self.simctl, "stop")

    def simctl(self, *args):
        return subprocess.run([PYTHON, "-B", SIMCTL, *args], env=self.env, capture_output=True,
                              text=True, timeout=120)

    def test_refused_without_a_running_server(self):
        result = self.simctl("train", "demo-project", "live")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("not running", result.stderr)

    def test_grows_epoch_by_epoch_and_ends_completed(self):
        started = self.simctl("start")
        self.assertEqual(started.returncode, 0, started.stderr)
        env = dict(line.split("=", 1) for line in started.stdout.splitlines() if "=" in line)
        root = "".join(shlex.split(env["WORKSPACE_DIR"]))

        result = self.simctl("train", "demo-project", "live", "--epochs", "6",
                             "--epoch-seconds", "0.5")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "demo-project/Trained models/live")
        record_path = os.path.join(root, "demo-project", "Trained models", "live", "metadata.json")

        seen = []
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            with open(record_path) as f:
                record = json.load(f)
            seen.append((record["status"], len(record["training_result"]["train_losses"])))
            if record["status"] != "in_progress":
                break
            time.sleep(0.2)
        self.assertEqual(seen[-1], ("completed", 6))
        running = [epochs for status, epochs in seen if status == "in_progress"]
        self.assertGreaterEqual(len(set(running)), 3, seen)
        self.assertEqual(running, sorted(running))

        again = self.simctl("train", "demo-project", "live")
        self.assertNotEqual(again.returncode, 0)
        self.assertIn("exists already", again.stderr)


if __name__ == "__main__":
    unittest.main()
