"""The seeded workspace gives the app every state to show, with paths that resolve."""
import glob
import os
import unittest

from support import SeededWorkspace

STATUSES = {"completed", "in_progress", "error", "stopped"}
PATH_FIELDS = ("output_dir", "best_fx_model_path", "best_onnx_model_path", "input_model_path",
               "compressed_model_path", "compressed_onnx_model_path", "converted_model_path")
TASK_FOLDERS = ("Object Detection", "Image Classification", "Sementic Segmentation")


class SeedTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ws = SeededWorkspace()

    @classmethod
    def tearDownClass(cls):
        cls.ws.close()

    def records(self, pattern):
        return [self.ws.read(os.path.relpath(p, self.ws.root))
                for p in glob.glob(os.path.join(self.ws.root, "demo-project", pattern))]

    def test_every_status_is_present(self):
        groups = {
            "trained models": self.records("Trained models/*/metadata.json"),
            "compressed models": self.records("Compressed models/*/metadata.json"),
            "conversions": self.records("*/*/Converted/*/metadata.json"),
            "benchmarks": [r for f in self.records("*/*/benchmark.json")
                           + self.records("*/*/Converted/*/benchmark.json") for r in f],
        }
        for group, records in groups.items():
            with self.subTest(group):
                self.assertEqual({r["status"] for r in records}, STATUSES)
                for record in records:
                    if record["status"] in ("error", "stopped"):
                        detail = record["error_detail"]
                        self.assertTrue(detail["name"] and detail["message"]
                                        and detail["data"]["error_log"])

    def test_paths_in_finished_records_name_existing_files(self):
        records = self.records("*/*/metadata.json") + self.records("*/*/Converted/*/metadata.json")
        for record in (r for r in records if r["status"] == "completed"):
            for field in PATH_FIELDS:
                if field in record:
                    with self.subTest(field=field, path=record[field]):
                        parts = record[field].split("/")
                        self.assertEqual(parts[:2], ["", "ws-root"])
                        self.assertTrue(os.path.exists(self.ws.path(*parts[2:])))

    def test_the_detail_views_fixtures_are_there(self):
        # A benchmark file whose records the user deletes one at a time.
        self.assertEqual(len(self.records(
            "Trained models/yolox-s-coco/Converted/yolox-s-coco_jetson-agx-orin_6.0_FP16/"
            "benchmark.json")[0]), 3)
        # Figures at the edges of the compression table's rounding.
        [record] = self.records("Compressed models/mobilenetv3-l-cifar10_PR_GM_0.6/metadata.json")
        self.assertEqual(record["status"], "completed")
        figures = record["results"]["compressed_model"]
        self.assertEqual((figures["flops"], figures["number_of_parameters"]), (1_499_999, 2_500_000))
        # FLOPs are plain counts, as the toolkit reports them (the table shows millions).
        original = record["results"]["original_model"]
        self.assertEqual(original["flops"], 220_000_000)

    def test_datasets_offer_usable_and_unusable_folders_per_task(self):
        for folder in TASK_FOLDERS:
            with self.subTest(folder):
                base = self.ws.path("datasets", folder)
                usable = [d for d in os.listdir(base) if all(
                    os.path.exists(os.path.join(base, d, n))
                    for n in ("images", "labels", "id_mapping.json"))]
                self.assertGreaterEqual(len(usable), 2)
                self.assertLess(len(usable), len(os.listdir(base)))

    def test_projects_carry_the_marker(self):
        with open(self.ws.path("demo-project", "metadata.json")) as f:
            self.assertEqual(f.read(), '{"isProjectFolder":true}')
        # The demo project is the server's only project, so a new server opens on it.
        projects = [d for d in os.listdir(self.ws.root)
                    if os.path.exists(self.ws.path(d, "metadata.json"))]
        self.assertEqual(projects, ["demo-project"])
        self.assertFalse(os.path.exists(self.ws.path("notebooks", "metadata.json")))


if __name__ == "__main__":
    unittest.main()
