"""The gpustat stand-in: gpustat's JSON shape, live load from training runs, failure mode."""
import json
import os
import subprocess
import tempfile
import unittest

from support import SIM

GPUSTAT = os.path.join(SIM, "bin", "gpustat")


def gpustat(env, *args):
    return subprocess.run([GPUSTAT, *args], capture_output=True, text=True, timeout=30,
                          env={"PATH": "/usr/bin:/bin", **env})


class GpustatTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.state = tmp.name

    def test_json_has_the_fields_of_gpustat(self):
        result = gpustat({"HALYARD_SIM_STATE_DIR": self.state}, "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        self.assertIsInstance(report["hostname"], str)
        self.assertIsInstance(report["query_time"], str)
        self.assertEqual([g["index"] for g in report["gpus"]], [0, 1])
        for gpu in report["gpus"]:
            for key in ("temperature.gpu", "utilization.gpu", "memory.used", "memory.total"):
                self.assertIsInstance(gpu[key], int, key)
            self.assertIn("fan.speed", gpu)
            self.assertTrue(gpu["uuid"].startswith("GPU-"))
            self.assertTrue(gpu["name"])
            self.assertLessEqual(gpu["memory.used"], gpu["memory.total"])
            self.assertEqual(gpu["processes"], [])
        self.assertNotEqual(report["gpus"][0]["uuid"], report["gpus"][1]["uuid"])

    def test_a_training_run_shows_on_its_gpus(self):
        jobs = os.path.join(self.state, "gpu-jobs")
        os.makedirs(jobs)
        with open(os.path.join(jobs, "job.json"), "w") as f:
            json.dump({"pid": os.getpid(), "gpus": [1], "command": "train"}, f)
        gpus = json.loads(gpustat({"HALYARD_SIM_STATE_DIR": self.state}, "--json").stdout)["gpus"]
        self.assertEqual(gpus[0]["processes"], [])
        self.assertEqual([p["pid"] for p in gpus[1]["processes"]], [os.getpid()])
        self.assertGreater(gpus[1]["memory.used"], gpus[0]["memory.used"])

    def test_simulated_failure_prints_an_error_and_exits_non_zero(self):
        with open(os.path.join(self.state, "gpustat-fail"), "w"):
            pass
        for what, env in (("flag file", {"HALYARD_SIM_STATE_DIR": self.state}),
                          ("environment", {"HALYARD_SIM_GPUSTAT_FAIL": "1"})):
            with self.subTest(what):
                result = gpustat(env, "--json")
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stdout, "")
                self.assertIn("Error", result.stderr)


if __name__ == "__main__":
    unittest.main()
