"""A workspace kept between starts (start --workspace): seeded once, then the user's own."""
import glob
import json
import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from support import PYTHON, SIM, SeededWorkspace

SIMCTL = os.path.join(SIM, "simctl.py")
MARKER = ".halyard-sim-root"
MODEL = "demo-project/Trained models/resnet18-cifar10"


def files_below(root):
    found = set()
    for folder, _, names in os.walk(root):
        found.update(os.path.relpath(os.path.join(folder, n), root) for n in names)
    found.discard(MARKER)
    return found


def parse_env(text):
    return {k: "".join(shlex.split(v)) for k, v in
            (line.split("=", 1) for line in text.splitlines() if "=" in line)}


def rest(env, method, path, body=None):
    url = env["JUPYTER_URL"] + "/api/contents/" + urllib.parse.quote(path)
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as answer:
        text = answer.read()
        return json.loads(text) if text else None


def names_in(env, path):
    return {item["name"] for item in rest(env, "GET", path)["content"]}


class KeptWorkspaceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reference = SeededWorkspace()
        cls.seed_files = files_below(reference.root)
        reference.close()

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.state = os.path.join(tmp.name, "state")
        self.parent = os.path.join(tmp.name, "data", "halyard-demo")
        self.root = os.path.join(self.parent, "workspace")
        # Whatever the user set for the simulator must not reach these instances.
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("SIM_")}
        self.env["SIM_STATE_DIR"] = self.state
        self.addCleanup(self.simctl, "stop")

    def simctl(self, *args):
        return subprocess.run([PYTHON, "-B", SIMCTL, *args], env=self.env, capture_output=True,
                              text=True, timeout=180)

    def start(self, *extra):
        result = self.simctl("start", "--workspace", self.root, *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        return parse_env(result.stdout), result.stderr

    def stop(self):
        result = self.simctl("stop")
        self.assertEqual(result.returncode, 0, result.stderr)

    def assert_freshly_seeded(self):
        self.assertTrue(os.path.isfile(os.path.join(self.root, MARKER)))
        self.assertEqual(files_below(self.root), self.seed_files)
        # Nothing of a seed or reset under way is left beside it.
        self.assertEqual(sorted(os.listdir(self.parent)), [".workspace.lock", "workspace"])

    def test_seeded_when_missing_kept_between_starts_and_reset_starts_over(self):
        env, err = self.start()
        self.assertEqual(env["WORKSPACE_DIR"], self.root)
        self.assertIn("seeded a new workspace", err)
        self.assert_freshly_seeded()

        # What the app does when the user deletes a model and creates a project.
        rest(env, "DELETE", MODEL)
        rest(env, "PUT", "ux2", {"type": "directory"})
        rest(env, "PUT", "ux2/metadata.json",
             {"type": "file", "format": "text", "content": '{"isProjectFolder":true}'})

        # A reset or another workspace is refused while the server runs on this one.
        for args, message in ((["--workspace", self.root, "--reset-workspace"], "stop it"),
                              (["--workspace", self.root + "-other"], "already running")):
            with self.subTest(args=args):
                refused = self.simctl("start", *args)
                self.assertNotEqual(refused.returncode, 0)
                self.assertIn(message, refused.stderr)
                self.assertFalse(os.path.exists(self.root + "-other"))
                self.assertIn("ux2", names_in(env, ""))

        self.stop()
        env, err = self.start()
        self.assertIn("kept the workspace", err)
        self.assertNotIn("resnet18-cifar10", names_in(env, "demo-project/Trained models"))
        self.assertIn("yolox-s-coco", names_in(env, "demo-project/Trained models"))
        self.assertIn("metadata.json", names_in(env, "ux2"))

        self.stop()
        env, _ = self.start("--reset-workspace")
        self.assert_freshly_seeded()
        self.assertIn("resnet18-cifar10", names_in(env, "demo-project/Trained models"))
        self.assertNotIn("ux2", names_in(env, ""))

    def interrupt_first_seed(self):
        """Kills a first start while it seeds; True when the seed was really cut short."""
        proc = subprocess.Popen([PYTHON, "-B", SIMCTL, "start", "--workspace", self.root],
                                env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline = time.monotonic() + 120
            while not glob.glob(os.path.join(self.parent, ".workspace.seeding-*", "workspace",
                                             "datasets")):
                self.assertIsNone(proc.poll(), "the start ended before it seeded")
                self.assertLess(time.monotonic(), deadline, "no seed began")
                time.sleep(0.01)
        finally:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            self.stop()  # servers it may have started run in sessions of their own
        return not os.path.lexists(self.root)

    def test_an_interrupted_seed_is_thrown_away_and_redone(self):
        # The seed takes seconds after its first folder, but a busy machine may still finish
        # it before the kill lands; only a seed really cut short tells anything.
        for _ in range(3):
            if self.interrupt_first_seed():
                break
            shutil.rmtree(self.parent)
        else:
            self.fail("the seed could not be interrupted in three tries")
        left = glob.glob(os.path.join(self.parent, ".workspace.seeding-*", "workspace"))
        self.assertEqual(len(left), 1)
        self.assertLess(len(files_below(left[0])), len(self.seed_files))

        _, err = self.start()
        self.assertIn("seeded a new workspace", err)
        self.assert_freshly_seeded()

    def test_refused_without_starting_or_touching_anything(self):
        def foreign_folder():
            os.makedirs(self.root)
            with open(os.path.join(self.root, "notes.txt"), "w") as f:
                f.write("mine\n")

        def plain_file():
            os.makedirs(self.parent)
            with open(self.root, "w") as f:
                f.write("mine\n")

        cases = [
            ("a folder holding other files", foreign_folder, ["--workspace", self.root],
             "did not make", {"workspace/notes.txt"}),
            ("a file in its place", plain_file, ["--workspace", self.root], "not a folder",
             {"workspace"}),
            ("a reset without a kept workspace", lambda: None, ["--reset-workspace"],
             "needs --workspace", set()),
        ]
        for what, prepare, args, message, users_files in cases:
            with self.subTest(what):
                prepare()
                result = self.simctl("start", *args)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.state, "instance")))
                found = glob.glob(os.path.join(glob.escape(self.parent), "**"), recursive=True)
                self.assertEqual({os.path.relpath(p, self.parent) for p in found
                                  if os.path.isfile(p) and not p.endswith(".lock")},
                                 users_files)
                for name in users_files:
                    with open(os.path.join(self.parent, name)) as f:
                        self.assertEqual(f.read(), "mine\n")
                shutil.rmtree(self.parent, ignore_errors=True)

if __name__ == "__main__":
    unittest.main()
