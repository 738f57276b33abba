"""The toolkit stand-in driven by the same scripts the app types into its terminals."""
import json
import os
import signal
import unittest

from support import AccountService, SeededWorkspace

EMAIL, PASSWORD = "user@halyard.test", "pw-\"quoted\"\\x"
FOLDER_CREATED = "The folder has been created."
JSON_SAVED = "JSON file saved"

TRAIN = """
from halyard import Halyard
from halyard.enums import Task
from halyard.trainer.optimizers import AdamW
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp
from halyard.trainer.augmentations import Normalize, Resize, ToTensor

halyard = Halyard(email={email}, password={password})

trainer = halyard.trainer(task="{task}")

trainer.set_dataset(dataset_root_path="datasets/{folder}/{dataset}")

trainer.set_model_config(
    model_name="{model}",
    img_size=320
)

trainer.set_augmentation_config(
  train_transforms=[Resize(), ToTensor(), Normalize()],
  inference_transforms=[Resize(), ToTensor(), Normalize()],
)

trainer.set_training_config(
    epochs={epochs},
    batch_size=16,
    optimizer=AdamW(lr=0.001),
    scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10)
)

PROJECT_NAME = "{name}"
trainer.train(gpus="1, 0", project_name=PROJECT_NAME, output_dir="demo-project/Trained models")
"""

COMPRESS = """
from halyard import Halyard
from halyard.enums import CompressionMethod, RecommendationMethod

halyard = Halyard(email={email}, password={password})

compressor = halyard.compressor_v2()

compression_result = compressor.recommendation_compression(
    compression_method=CompressionMethod.{method},
    recommendation_method=RecommendationMethod.SLAMP,
    recommendation_ratio={ratio},
    input_model_path="{model_path}",
    output_dir="{output_dir}",
    input_shapes=[{{"batch":1,"channel":3,"dimension":[640,640]}}],
)
"""

CONVERT = """
from halyard import Halyard
from halyard.enums import DeviceName, Framework, DataType

halyard = Halyard(email={email}, password={password})

converter = halyard.converter_v2()

TARGET_FRAMEWORK = "tensorrt"

datas = [
  {{
    "target_device": "{device}",
    "data_type": DataType.{data_type},
    "output_dir": "{output_dir}",
    "software_version": "{version}"
  }}
]

for data in datas:
    conversion_result = converter.convert_model(
        input_model_path="{model_path}",
        output_dir=data["output_dir"],
        target_framework=TARGET_FRAMEWORK,
        target_device_name=data["target_device"],
        target_data_type=data["data_type"],
        target_software_version=data["software_version"]
    )
"""

BENCHMARK = """
from halyard import Halyard
from halyard.enums import DeviceName, Framework, SoftwareVersion

halyard = Halyard(email={email}, password={password})

benchmarker = halyard.benchmarker_v2()

datas = [
  {{
    "target_device": "{device}",
    "software_version": "{version}",
    "converted_model_path": "{model_path}"
  }}
]

for data in datas:
    benchmark_result = benchmarker.benchmark_model(
        input_model_path=data["converted_model_path"],
        target_device_name=data["target_device"],
        target_software_version=data["software_version"],
    )
"""


def script(template, password=PASSWORD, **values):
    return template.format(email=json.dumps(EMAIL), password=json.dumps(password), **values)


class ToolkitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.accounts = AccountService([{"email": EMAIL, "password": PASSWORD}])
        cls.ws = SeededWorkspace()

    @classmethod
    def tearDownClass(cls):
        cls.accounts.close()
        cls.ws.close()

    def run_script(self, text, seconds="0"):
        result = self.ws.run(text, self.accounts.url, seconds)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def assert_exists(self, server_path):
        self.assertTrue(server_path.startswith("/ws-root/"), server_path)
        self.assertTrue(os.path.exists(self.ws.path(*server_path.split("/")[2:])), server_path)

    def train_script(self, name, epochs=5, dataset="coco-mini", password=PASSWORD):
        return script(TRAIN, password=password, task="detection", folder="Object Detection",
                      dataset=dataset, model="YOLOX-S", epochs=epochs, name=name)

    def test_training_completes_with_a_curve_per_epoch(self):
        out = self.run_script(self.train_script("t-complete"))
        self.assertIn(FOLDER_CREATED + "\n", out)
        record = self.ws.read("demo-project", "Trained models", "t-complete", "metadata.json")
        self.assertEqual(record["status"], "completed")
        result = record["training_result"]
        self.assertEqual(list(result["train_losses"]), ["1", "2", "3", "4", "5"])
        self.assertEqual(list(result["valid_metrics"]), ["1", "2", "3", "4", "5"])
        self.assertIn(result["best_epoch"], result["valid_metrics"])
        self.assertIn(result["primary_metric"], result["metrics_list"])
        self.assertEqual(record["model_info"]["input_shapes"],
                         [{"batch": 1, "channel": 3, "dimension": [320, 320]}])
        self.assertTrue(record["available_options"])
        for key in ("output_dir", "best_fx_model_path", "best_onnx_model_path"):
            self.assert_exists(record[key])

    def test_stopping_a_run_keeps_its_epochs_and_marks_it_stopped(self):
        proc = self.ws.start(self.train_script("t-stopped", epochs=100), self.accounts.url, "60")
        try:
            lines = iter(proc.stdout.readline, "")
            self.assertIn(FOLDER_CREATED + "\n", list(self._until(lines, FOLDER_CREATED)))
            record = self.ws.read("demo-project", "Trained models", "t-stopped", "metadata.json")
            self.assertEqual(record["status"], "in_progress")
            list(self._until(lines, "Epoch 3/100"))
            self.assertTrue(os.listdir(os.path.join(self.ws.state, "gpu-jobs")))
            proc.send_signal(signal.SIGHUP)  # what closing the terminal does
            proc.wait(timeout=30)
        finally:
            proc.kill()
            proc.wait()
            proc.stdout.close()
        record = self.ws.read("demo-project", "Trained models", "t-stopped", "metadata.json")
        self.assertEqual(record["status"], "stopped")
        self.assertEqual(record["error_detail"]["name"], "TaskStopped")
        epochs = list(record["training_result"]["train_losses"])
        self.assertGreaterEqual(len(epochs), 3)
        self.assertLess(len(epochs), 100)
        self.assertEqual(epochs, [str(i) for i in range(1, len(epochs) + 1)])
        self.assertEqual(os.listdir(os.path.join(self.ws.state, "gpu-jobs")), [])

    @staticmethod
    def _until(lines, text):
        for line in lines:
            yield line
            if text in line:
                return
        raise AssertionError(f"output ended before {text!r}")

    def test_compress_convert_benchmark_chain(self):
        trained = self.ws.server_path("demo-project", "Trained models", "yolox-s-coco", "best_fx.pt")
        out_dir = self.ws.server_path("demo-project", "Compressed models", "chain_PR_L2_0.50")
        out = self.run_script(script(COMPRESS, method="PR_L2", ratio=0.5, model_path=trained,
                                     output_dir=out_dir))
        self.assertIn(FOLDER_CREATED, out)
        compressed = self.ws.read("demo-project", "Compressed models", "chain_PR_L2_0.50",
                                  "metadata.json")
        self.assertEqual(compressed["status"], "completed")
        self.assertEqual(compressed["input_model_path"], trained)
        self.assertEqual(compressed["compression_info"], {"method": "PR_L2", "ratio": 0.5})
        original, smaller = (compressed["results"][k] for k in ("original_model", "compressed_model"))
        for key in ("size", "flops", "number_of_parameters"):
            self.assertLess(smaller[key], original[key])
        self.assert_exists(compressed["compressed_onnx_model_path"])

        conversion_dir = out_dir + "/Converted/chain_PR_L2_0.50_jetson-agx-orin_6.0_FP16"
        self.run_script(script(CONVERT, device="jetson-agx-orin", version="6.0", data_type="FP16",
                               output_dir=conversion_dir,
                               model_path=compressed["compressed_onnx_model_path"]))
        conversion = self.ws.read(*conversion_dir.split("/")[2:], "metadata.json")
        self.assertEqual(conversion["status"], "completed")
        self.assertEqual(conversion["convert_task_info"]["display_device_name"], "Jetson AGX Orin")
        self.assertEqual(conversion["convert_task_info"]["display_software_version"], "JetPack 6.0")
        self.assert_exists(conversion["converted_model_path"])

        out = self.run_script(script(BENCHMARK, device="jetson-agx-orin", version="6.0",
                                     model_path=conversion["converted_model_path"]))
        self.assertIn(JSON_SAVED, out)
        records = self.ws.read(*conversion_dir.split("/")[2:], "benchmark.json")
        self.assertEqual([r["status"] for r in records], ["completed"])
        self.assertGreater(records[0]["benchmark_result"]["latency"], 0)
        self.assertEqual(records[0]["benchmark_task_info"]["data_type"], "FP16")

    def test_recognised_bad_inputs_end_in_error_with_details(self):
        yolo = ("demo-project", "Trained models", "yolox-s-coco")
        orin = yolo + ("Converted", "yolox-s-coco_jetson-agx-orin_6.0_FP16")
        cases = [
            ("training on a dataset with a broken id mapping", "DatasetError",
             self.train_script("t-broken", dataset="pcb-defects-broken-mapping"),
             ("demo-project", "Trained models", "t-broken", "metadata.json")),
            ("pruning at 0.9 or more", "CompressionError",
             script(COMPRESS, method="PR_GM", ratio=0.92,
                    model_path=self.ws.server_path(*yolo, "best_fx.pt"),
                    output_dir=self.ws.server_path("demo-project", "Compressed models", "c-92")),
             ("demo-project", "Compressed models", "c-92", "metadata.json")),
            ("a data type the model's options do not offer", "ConversionError",
             script(CONVERT, device="jetson-nano", version="4.6", data_type="INT8",
                    model_path=self.ws.server_path(*yolo, "best.onnx"),
                    output_dir=self.ws.server_path(*yolo, "Converted", "nano-int8")),
             yolo + ("Converted", "nano-int8", "metadata.json")),
            ("benchmarking for another software version", "BenchmarkError",
             script(BENCHMARK, device="jetson-agx-orin", version="5.1.1",
                    model_path=self.ws.server_path(*orin, "model.trt")),
             orin + ("benchmark.json",)),
        ]
        for what, error, text, result_file in cases:
            with self.subTest(what):
                out = self.run_script(text)
                self.assertIn(JSON_SAVED if error == "BenchmarkError" else FOLDER_CREATED, out)
                record = self.ws.read(*result_file)
                record = record[0] if isinstance(record, list) else record
                self.assertEqual(record["status"], "error")
                detail = record["error_detail"]
                self.assertEqual(detail["name"], error)
                self.assertTrue(detail["message"])
                self.assertIn(f"{error}: {detail['message']}", detail["data"]["error_log"])

    def test_wrong_password_fails_before_any_output(self):
        result = self.ws.run(self.train_script("t-refused", password="nope"), self.accounts.url)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("AuthenticationError: Invalid email or password.", result.stderr)
        self.assertFalse(os.path.exists(self.ws.path("demo-project", "Trained models", "t-refused")))

    def test_existing_results_are_never_overwritten(self):
        before = self.ws.read("demo-project", "Trained models", "yolox-s-coco", "metadata.json")
        result = self.ws.run(self.train_script("yolox-s-coco"), self.accounts.url)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("FileExistsError", result.stderr)
        self.assertNotIn(FOLDER_CREATED, result.stdout)
        self.assertEqual(
            self.ws.read("demo-project", "Trained models", "yolox-s-coco", "metadata.json"), before)


if __name__ == "__main__":
    unittest.main()
