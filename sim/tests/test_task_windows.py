"""The compression, conversion and benchmarking scripts in the shape the task windows type them:
the `datas` lists, None for a device without software versions, one run script per ratio."""
import json
import unittest

from support import AccountService, SeededWorkspace
from test_toolkit import EMAIL, FOLDER_CREATED, JSON_SAVED, PASSWORD

HEADER = """
from halyard import Halyard
from halyard.enums import {imports}

halyard = Halyard(email={email}, password={password})
"""

COMPRESS_PREVIEW = """
datas = {datas}

compressor = halyard.compressor_v2()

for data in datas:
    compression_result = compressor.recommendation_compression(
        compression_method=data["method"],
        recommendation_method=RecommendationMethod.SLAMP,
        recommendation_ratio=data["ratio"],
        input_model_path="{model_path}",
        output_dir=data["output_dir"],
        input_shapes=[{{"batch":1,"channel":3,"dimension":[640,640]}}],
    )
"""

COMPRESS_RUN = """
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
converter = halyard.converter_v2()

TARGET_FRAMEWORK = "{framework}"

datas = {datas}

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
benchmarker = halyard.benchmarker_v2()

datas = {datas}

for data in datas:
    benchmark_result = benchmarker.benchmark_model(
        input_model_path=data["converted_model_path"],
        target_device_name=data["target_device"],
        target_software_version=data["software_version"],
    )
"""


def datas(*entries):
    """A `datas` list as the windows lay it out; values are Python code, written bare."""
    records = ["  {\n" + ",\n".join(f'    "{key}": {value}' for key, value in entry) + "\n  }"
               for entry in entries]
    return "[\n" + ",\n".join(records) + "\n]" if records else "[]"


def text(value):
    return json.dumps(value)


def script(imports, body, **values):
    return HEADER.format(imports=imports, email=text(EMAIL), password=text(PASSWORD)) \
        + body.format(**values)


COMPRESSION_ENUMS = "CompressionMethod, RecommendationMethod"
CONVERSION_ENUMS = "DeviceName, Framework, DataType"
BENCHMARK_ENUMS = "DeviceName, Framework, SoftwareVersion"


class TaskWindowScriptsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.accounts = AccountService([{"email": EMAIL, "password": PASSWORD}])
        cls.ws = SeededWorkspace()
        cls.yolo = ("demo-project", "Trained models", "yolox-s-coco")

    @classmethod
    def tearDownClass(cls):
        cls.accounts.close()
        cls.ws.close()

    def run_script(self, body):
        result = self.ws.run(body, self.accounts.url)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_the_preview_runs_every_entry_of_its_datas_list(self):
        compressed = ("demo-project", "Compressed models")
        out = self.run_script(script(COMPRESSION_ENUMS, COMPRESS_PREVIEW, datas=datas(
            [("method", "CompressionMethod.PR_GM"), ("ratio", "0.2"),
             ("output_dir", text(self.ws.server_path(*compressed, "yolox-s-coco_PR_GM_.2")))],
            [("method", "CompressionMethod.PR_L2"), ("ratio", "0.35"),
             ("output_dir", text(self.ws.server_path(*compressed, "yolox-s-coco_PR_L2_0.35")))],
        ), model_path=self.ws.server_path(*self.yolo, "best_fx.pt")))
        self.assertEqual(out.count(FOLDER_CREATED), 2)
        for name, info in (("yolox-s-coco_PR_GM_.2", {"method": "PR_GM", "ratio": 0.2}),
                           ("yolox-s-coco_PR_L2_0.35", {"method": "PR_L2", "ratio": 0.35})):
            record = self.ws.read(*compressed, name, "metadata.json")
            self.assertEqual((record["status"], record["compression_info"]), ("completed", info))

    def test_two_runs_into_one_folder_at_once_leave_one_run_and_a_clear_refusal(self):
        output_dir = self.ws.server_path("demo-project", "Compressed models", "race_PR_GM_0.5")
        body = script(COMPRESSION_ENUMS, COMPRESS_RUN, method="PR_GM", ratio="0.5",
                      model_path=self.ws.server_path(*self.yolo, "best_fx.pt"),
                      output_dir=output_dir)
        runs = [self.ws.start(body, self.accounts.url, "1") for _ in range(2)]
        outputs = []
        for proc in runs:
            outputs.append((proc.wait(timeout=60), proc.stdout.read()))
            proc.stdout.close()
        created = [out for status, out in outputs if status == 0 and FOLDER_CREATED in out]
        refused = [out for status, out in outputs if status != 0]
        self.assertEqual(len(created), 1, outputs)
        self.assertEqual(len(refused), 1, outputs)
        self.assertRegex(refused[0], r"FileExistsError: The output folder .*race_PR_GM_0\.5 "
                                     r"(is already used by another run|already exists)")
        record = self.ws.read("demo-project", "Compressed models", "race_PR_GM_0.5",
                              "metadata.json")
        self.assertEqual(record["status"], "completed")

    def test_a_device_without_versions_is_converted_and_benchmarked_with_none(self):
        folder = self.yolo + ("Converted", "yolox-s-coco_x86-cpu__FP32")
        out = self.run_script(script(CONVERSION_ENUMS, CONVERT, framework="onnx", datas=datas(
            [("target_device", text("x86-cpu")), ("data_type", "DataType.FP32"),
             ("output_dir", text(self.ws.server_path(*folder))), ("software_version", "None")],
        ), model_path=self.ws.server_path(*self.yolo, "best.onnx")))
        self.assertIn(FOLDER_CREATED, out)
        conversion = self.ws.read(*folder, "metadata.json")
        self.assertEqual(conversion["status"], "completed")
        info = conversion["convert_task_info"]
        self.assertEqual(
            (info["device_name"], info["software_version"], info["display_software_version"],
             info["display_brand_name"], info["data_type"]),
            ("x86-cpu", None, "", "Intel", "FP32"))

        out = self.run_script(script(BENCHMARK_ENUMS, BENCHMARK, datas=datas(
            [("target_device", text("x86-cpu")), ("software_version", "None"),
             ("converted_model_path", text(conversion["converted_model_path"]))],
        )))
        self.assertIn(JSON_SAVED, out)
        [record] = self.ws.read(*folder, "benchmark.json")
        self.assertEqual(record["status"], "completed")
        self.assertEqual(record["benchmark_task_info"]["data_type"], "FP32")

    def test_every_checked_data_type_is_converted_one_after_the_other(self):
        converted = self.yolo + ("Converted",)
        names = ["yolox-s-coco_jetson-agx-orin_5.1.1_FP16", "yolox-s-coco_jetson-agx-orin_5.1.1_INT8"]
        out = self.run_script(script(CONVERSION_ENUMS, CONVERT, framework="tensorrt", datas=datas(*[
            [("target_device", text("jetson-agx-orin")), ("data_type", f"DataType.{name[-4:]}"),
             ("output_dir", text(self.ws.server_path(*converted, name))),
             ("software_version", text("5.1.1"))]
            for name in names
        ]), model_path=self.ws.server_path(*self.yolo, "best.onnx")))
        self.assertEqual(out.count(FOLDER_CREATED), 2)
        for name in names:
            record = self.ws.read(*converted, name, "metadata.json")
            self.assertEqual(record["status"], "completed")
            self.assertEqual(record["convert_task_info"]["software_version"], "5.1.1")

    def test_an_empty_datas_list_runs_nothing(self):
        out = self.run_script(script(BENCHMARK_ENUMS, BENCHMARK, datas=datas()))
        self.assertNotIn(JSON_SAVED, out)


if __name__ == "__main__":
    unittest.main()
