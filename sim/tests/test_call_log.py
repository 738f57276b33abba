"""The toolkit stand-in's record of the calls a script makes, in real and in dry runs."""
import hashlib
import json
import os
import tempfile
import unittest

from support import AccountService, SeededWorkspace
from test_toolkit import (BENCHMARK, COMPRESS, CONVERT, EMAIL, FOLDER_CREATED, PASSWORD, TRAIN,
                          script)

NO_SERVICE = "http://127.0.0.1:9"


def hashed(text):
    return {"sha256": hashlib.sha256(text.encode()).hexdigest()}


class CallLogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.accounts = AccountService([{"email": EMAIL, "password": PASSWORD}])
        cls.ws = SeededWorkspace()

    @classmethod
    def tearDownClass(cls):
        cls.accounts.close()
        cls.ws.close()

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.log = os.path.join(tmp.name, "calls.jsonl")

    def run_logged(self, text, account_url, **env):
        result = self.ws.run(text, account_url, HALYARD_SIM_CALL_LOG=self.log, **env)
        with open(self.log, encoding="ascii") as f:
            return result, f.read()

    def training(self, name, **values):
        fields = {"task": "detection", "folder": "Object Detection", "dataset": "coco-mini",
                  "model": "YOLOX-S", "epochs": 2, "name": name, **values}
        return script(TRAIN, **fields)

    def test_a_run_records_each_call_as_passed_and_still_writes_its_results(self):
        result, log = self.run_logged(self.training("logged-run"), self.accounts.url)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(FOLDER_CREATED, result.stdout)
        self.assertNotIn(PASSWORD, log)
        calls = [json.loads(line) for line in log.splitlines()]
        self.assertEqual(calls, [
            {"call": "Halyard", "arguments": {"email": EMAIL, "password": hashed(PASSWORD)}},
            {"call": "Halyard.trainer", "arguments": {"task": "detection"}},
            {"call": "Trainer.set_dataset",
             "arguments": {"dataset_root_path": "datasets/Object Detection/coco-mini"}},
            {"call": "Trainer.set_model_config",
             "arguments": {"model_name": "YOLOX-S", "img_size": 320}},
            {"call": "Trainer.set_augmentation_config", "arguments": {
                "train_transforms": [{"class": "Resize"}, {"class": "ToTensor"},
                                     {"class": "Normalize"}],
                "inference_transforms": [{"class": "Resize"}, {"class": "ToTensor"},
                                         {"class": "Normalize"}]}},
            {"call": "Trainer.set_training_config", "arguments": {
                "epochs": 2, "batch_size": 16, "optimizer": {"class": "AdamW", "lr": 0.001},
                "scheduler": {"class": "CosineAnnealingWarmRestartsWithCustomWarmUp",
                              "warmup_epochs": 10}}},
            {"call": "Trainer.train", "arguments": {
                "gpus": "1, 0", "project_name": "logged-run",
                "output_dir": "demo-project/Trained models"}},
        ])
        record = self.ws.read("demo-project", "Trained models", "logged-run", "metadata.json")
        self.assertEqual(record["status"], "completed")

    def test_a_refused_call_is_recorded_before_it_fails(self):
        result, log = self.run_logged(self.training("refused", model="NoSuchNet"),
                                      self.accounts.url)
        self.assertNotEqual(result.returncode, 0)
        last = json.loads(log.splitlines()[-1])
        self.assertEqual(last["call"], "Trainer.set_model_config")
        self.assertEqual(last["arguments"]["model_name"], "NoSuchNet")

    def test_a_dry_run_records_values_a_real_run_refuses_and_does_nothing_else(self):
        odd = "$(touch pwned) `touch pwned` \u00e9\U0001F600"
        text = self.training(odd, task=odd, folder="x", dataset="y", model="z")
        text = text.replace("AdamW(lr=0.001)", "AdamW()")
        text = text.replace('"demo-project/Trained models"', '"nowhere"')
        result, log = self.run_logged(text, NO_SERVICE, HALYARD_SIM_DRY_RUN="1")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "")
        calls = {c["call"]: c["arguments"] for c in map(json.loads, log.splitlines())}
        self.assertEqual(calls["Halyard.trainer"], {"task": odd})
        self.assertEqual(calls["Trainer.train"]["project_name"], odd)
        self.assertEqual(calls["Trainer.set_training_config"]["optimizer"], {"class": "AdamW"})
        self.assertFalse(os.path.exists(self.ws.path("nowhere")))
        self.assertFalse(os.path.exists(self.ws.path("pwned")))

    def test_a_dry_run_records_the_other_tasks_with_their_enumeration_members(self):
        texts = [
            script(COMPRESS, method="PR_L2", ratio=0.5, model_path="/m.pt", output_dir="/o"),
            script(CONVERT, device="orin", version="6.0", data_type="FP16", output_dir="/c",
                   model_path="/m.onnx"),
            script(BENCHMARK, device="orin", version="6.0", model_path="/m.trt"),
        ]
        _, log = self.run_logged("\n".join(texts), NO_SERVICE, HALYARD_SIM_DRY_RUN="1")
        calls = [json.loads(line) for line in log.splitlines()]
        self.assertEqual([c["call"] for c in calls], [
            "Halyard", "Halyard.compressor_v2", "Compressor.recommendation_compression",
            "Halyard", "Halyard.converter_v2", "Converter.convert_model",
            "Halyard", "Halyard.benchmarker_v2", "Benchmarker.benchmark_model",
        ])
        compression = calls[2]["arguments"]
        self.assertEqual(compression["compression_method"], {"enum": "CompressionMethod.PR_L2"})
        self.assertEqual(compression["input_shapes"],
                         [{"batch": 1, "channel": 3, "dimension": [640, 640]}])
        self.assertEqual(calls[5]["arguments"]["target_data_type"], {"enum": "DataType.FP16"})
        self.assertEqual(calls[8]["arguments"]["target_software_version"], "6.0")

    def test_a_keyword_the_toolkit_lacks_fails_as_in_a_real_run(self):
        text = self.training("kw").replace("img_size=320", "img_size=320, colour=True")
        result, _ = self.run_logged(text, NO_SERVICE, HALYARD_SIM_DRY_RUN="1")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("TypeError", result.stderr)


if __name__ == "__main__":
    unittest.main()
