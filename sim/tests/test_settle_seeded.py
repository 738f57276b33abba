"""Seeded runs shown in progress finish as the toolkit's own runs do, when the simulator asks."""
import json
import os
import subprocess
import unittest

from support import PYTHON, SIM, SeededWorkspace

TRAINING = "demo-project/Trained models/mobilenetv3-flowers"
COMPRESSION = "demo-project/Compressed models/yolox-s-coco_PR_L2_0.7"
CONVERSION = "demo-project/Trained models/yolox-s-coco/Converted/yolox-s-coco_galaxy-s23__FP16"
MEASURED = "demo-project/Trained models/yolox-s-coco/Converted/yolox-s-coco_a100_8.6.1_FP16"
# Finished by the toolkit itself while seeding: what a completed run of each kind looks like.
FINISHED = {
    TRAINING: "demo-project/Trained models/resnet18-cifar10",
    COMPRESSION: "demo-project/Compressed models/yolox-s-coco_PR_L2_0.5",
    CONVERSION: "demo-project/Trained models/yolox-s-coco/Converted/"
                "yolox-s-coco_jetson-agx-orin_6.0_FP16",
}
LISTING = ".halyard-seeded-runs.json"


def settle(root, seconds="0"):
    return subprocess.run([PYTHON, "-B", os.path.join(SIM, "settle_seeded.py"), root, seconds],
                          capture_output=True, text=True, timeout=60)


class SettleSeededTest(unittest.TestCase):
    def setUp(self):
        self.ws = SeededWorkspace()
        self.addCleanup(self.ws.close)

    def record(self, folder):
        return self.ws.read(folder, "metadata.json")

    def test_seeded_runs_complete_like_the_toolkits_own(self):
        seeded_curve = self.record(TRAINING)["training_result"]
        self.assertEqual(len(seeded_curve["train_losses"]), 8)
        self.assertEqual(sorted(self.ws.read(LISTING)),
                         sorted([TRAINING, COMPRESSION, CONVERSION, MEASURED]))

        done = settle(self.ws.root, "0.5")
        self.assertEqual(done.returncode, 0, done.stderr)

        for folder, finished in FINISHED.items():
            with self.subTest(folder):
                record = self.record(folder)
                self.assertEqual(record["status"], "completed")
                self.assertEqual(set(record), set(self.record(finished)))
                for key in ("best_fx_model_path", "best_onnx_model_path",
                            "compressed_model_path", "compressed_onnx_model_path",
                            "converted_model_path"):
                    if key in record:
                        self.assertTrue(os.path.isfile(self.ws.path(record[key][len("/ws-root/"):])),
                                        f"{key} names no file")
        curve = self.record(TRAINING)["training_result"]
        self.assertEqual(len(curve["train_losses"]), 20)
        for key in ("train_losses", "valid_losses"):
            self.assertEqual({e: v for e, v in curve[key].items() if int(e) <= 8},
                             seeded_curve[key], "the epochs shown before must stay")
        compressed = self.record(COMPRESSION)["results"]["compressed_model"]
        self.assertLess(compressed["flops"], self.record(COMPRESSION)["results"]["original_model"]["flops"])
        [benchmark] = self.ws.read(MEASURED, "benchmark.json")
        self.assertEqual(benchmark["status"], "completed")
        self.assertGreater(benchmark["benchmark_result"]["latency"], 0)
        self.assertFalse(os.path.exists(self.ws.path(LISTING)))

    def test_runs_no_longer_in_progress_and_other_records_stay_as_they_are(self):
        stopped = self.record(COMPRESSION)
        stopped["status"] = "stopped"
        with open(self.ws.path(COMPRESSION, "metadata.json"), "w") as f:
            json.dump(stopped, f)
        removed = self.ws.path(CONVERSION)
        for name in os.listdir(removed):
            os.remove(os.path.join(removed, name))
        os.rmdir(removed)
        others = {}
        for base, _, files in os.walk(self.ws.path("demo-project")):
            for name in files:
                path = os.path.join(base, name)
                if not path.startswith((self.ws.path(TRAINING), self.ws.path(MEASURED))):
                    with open(path, "rb") as f:
                        others[path] = f.read()

        done = settle(self.ws.root)
        self.assertEqual(done.returncode, 0, done.stderr)

        self.assertEqual(self.record(COMPRESSION), stopped)
        self.assertFalse(os.path.exists(removed), "a deleted run must not come back")
        self.assertEqual(self.record(TRAINING)["status"], "completed")
        for path, content in others.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), content, path)

    def test_refuses_bad_arguments(self):
        for args in (["/no/such/folder", "1"], [self.ws.root, "-1"], [self.ws.root, "soon"],
                     [self.ws.root]):
            with self.subTest(args):
                done = subprocess.run([PYTHON, "-B", os.path.join(SIM, "settle_seeded.py"), *args],
                                      capture_output=True, text=True, timeout=60)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("usage", done.stderr)
        self.assertEqual(self.record(TRAINING)["status"], "in_progress")


if __name__ == "__main__":
    unittest.main()
