#!/usr/bin/python3
"""Fills a fresh workspace root: datasets, a demo project with results in every state,
an empty project and a folder that is not a project.

Finished and failed results are produced by running the toolkit stand-in itself (with no
waiting), so the demo files are exactly what a real run writes; results caught mid-run
(in progress, stopped) are written with the same record builders. The runs left in progress are
listed in SEEDED_RUNS_FILE, so that settle_seeded.py can finish them once the server runs.
"""
import contextlib
import io
import json
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "pylib"))

from halyard import _catalog, _records  # noqa: E402
from halyard._workspace import Workspace  # noqa: E402
from halyard.benchmarker import Benchmarker  # noqa: E402
from halyard.compressor import Compressor  # noqa: E402
from halyard.converter import Converter  # noqa: E402
from halyard.enums import CompressionMethod, RecommendationMethod  # noqa: E402
from halyard.trainer import Trainer  # noqa: E402
from halyard.trainer.augmentations import Normalize, Resize, ToTensor  # noqa: E402
from halyard.trainer.optimizers import SGD, AdamW  # noqa: E402
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp  # noqa: E402

PROJECT = "demo-project"
PROJECT_MARKER = '{"isProjectFolder":true}'
# Hidden (Jupyter leaves dot files out of its listings); folders relative to the root.
SEEDED_RUNS_FILE = ".halyard-seeded-runs.json"
IMAGES_PER_DATASET = 6

# (task, dataset, classes, what is wrong with it or None)
DATASETS = [
    ("detection", "coco-mini", ["person", "bicycle", "car", "dog"], None),
    ("detection", "traffic-signs", ["stop", "yield", "speed_limit"], None),
    ("detection", "pcb-defects-broken-mapping", ["missing_hole", "short"], "mapping-list"),
    ("detection", "drone-footage-unlabelled", ["vehicle"], "no-labels"),
    ("classification", "cifar10-mini", ["airplane", "automobile", "bird", "cat", "deer"], None),
    ("classification", "flowers-5", ["daisy", "dandelion", "rose", "sunflower", "tulip"], None),
    ("classification", "food-broken-mapping", ["pizza", "sushi"], "mapping-invalid-json"),
    ("classification", "cats-vs-dogs-no-mapping", ["cat", "dog"], "no-mapping"),
    ("segmentation", "cityscapes-mini", ["road", "sidewalk", "building", "car"], None),
    ("segmentation", "voc-mini", ["background", "aeroplane", "bicycle", "bird"], None),
    ("segmentation", "ade20k-missing-labels", ["wall", "floor", "ceiling"], "labels-missing"),
    ("segmentation", "masks-no-images", ["road"], "no-images"),
]


def png(width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def seed_dataset(folder, task, classes, flaw):
    for i in range(IMAGES_PER_DATASET):
        stem = f"{i:06d}"
        cls = i % len(classes)
        if flaw != "no-images":
            write(os.path.join(folder, "images", f"{stem}.png"),
                  png(8, 8, (40 * i % 256, 90, 200 - 20 * i)))
        if flaw == "no-labels" or (flaw == "labels-missing" and i % 2):
            continue
        if task == "detection":
            label = f"{cls} 0.5 0.5 0.{3 + i % 5} 0.{2 + i % 6}\n"
        elif task == "classification":
            label = f"{cls}\n"
        else:
            label = png(8, 8, (cls, cls, cls))
        write(os.path.join(folder, "labels", f"{stem}.{'png' if task == 'segmentation' else 'txt'}"),
              label)
    mapping = {str(i): name for i, name in enumerate(classes)}
    text = {
        None: json.dumps(mapping, indent=2),
        "mapping-list": json.dumps(classes),
        "mapping-invalid-json": json.dumps(mapping)[:-3],
        "no-mapping": None,
    }.get(flaw, json.dumps(mapping, indent=2))
    if text is not None:
        write(os.path.join(folder, "id_mapping.json"), text + "\n")


def seed_datasets(root):
    base = os.path.join(root, "datasets")
    for task, name, classes, flaw in DATASETS:
        seed_dataset(os.path.join(base, _catalog.TASK_FOLDERS[task], name), task, classes, flaw)
    # Not one of the task folders the app reads: its datasets must stay invisible.
    seed_dataset(os.path.join(base, "Segmentation", "old-masks"), "segmentation", ["road"], None)
    write(os.path.join(base, "README.txt"),
          "One folder per vision task; each dataset holds images/, labels/ and id_mapping.json.\n")


def new_project(root, name):
    for kind in ("Trained models", "Compressed models"):
        os.makedirs(os.path.join(root, name, kind))
    write(os.path.join(root, name, "metadata.json"), PROJECT_MARKER)


class DemoProject:
    def __init__(self, ws):
        self.ws = ws
        self.trained = os.path.join(ws.root, PROJECT, "Trained models")
        self.compressed = os.path.join(ws.root, PROJECT, "Compressed models")
        self.in_progress = []

    def caught_mid_run(self, folder, status):
        if status == "in_progress":
            self.in_progress.append(os.path.relpath(folder, self.ws.root))

    def server(self, *parts):
        return self.ws.to_server_path(os.path.join(*parts))

    def train(self, name, task, model, dataset, img_size, epochs, optimizer, fx_model=None):
        trainer = Trainer(task)
        trainer.set_dataset(f"datasets/{_catalog.TASK_FOLDERS[task]}/{dataset}")
        trainer.set_model_config(model_name=model, img_size=img_size, fx_model_path=fx_model)
        trainer.set_augmentation_config(train_transforms=[Resize(), ToTensor(), Normalize()],
                                        inference_transforms=[Resize(), ToTensor(), Normalize()])
        trainer.set_training_config(
            epochs=epochs, batch_size=16, optimizer=optimizer,
            scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10))
        trainer.train(gpus="0", project_name=name, output_dir=f"{PROJECT}/Trained models")

    def compress(self, source, method, ratio, text=None):
        family = "SLAMP" if method.startswith("PR") else "VBMF"
        Compressor().recommendation_compression(
            compression_method=CompressionMethod[method],
            recommendation_method=RecommendationMethod[family],
            recommendation_ratio=ratio,
            input_model_path=self.server(self.trained, source, "best_fx.pt"),
            output_dir=self.server(self.compressed, f"{source}_{method}_{text or ratio}"),
            input_shapes=_records.read_json(
                os.path.join(self.trained, source, "metadata.json"))["model_info"]["input_shapes"])

    def convert(self, model_folder, onnx_name, device, version, data_type):
        framework = _catalog.find_device(device)[0]
        name = os.path.basename(model_folder)
        Converter().convert_model(
            input_model_path=self.server(model_folder, onnx_name),
            output_dir=self.server(model_folder, "Converted",
                                   f"{name}_{device}_{version or ''}_{data_type}"),
            target_framework=framework, target_device_name=device, target_data_type=data_type,
            target_software_version=version)

    def benchmark(self, model_folder, conversion, device, version):
        folder = os.path.join(model_folder, "Converted", conversion) if conversion else model_folder
        record = _records.read_json(os.path.join(folder, "metadata.json"))
        path = record.get("converted_model_path") or record["best_onnx_model_path"]
        Benchmarker().benchmark_model(input_model_path=path, target_device_name=device,
                                      target_software_version=version)

    def set_compressed_figures(self, folder_name, **figures):
        """Sets a finished compression's figures where the toolkit run gave others: values at the
        edges of the app's rounding (FLOPs shown in millions, parameters with four decimals)."""
        path = os.path.join(self.compressed, folder_name, "metadata.json")
        record = _records.read_json(path)
        record["results"]["compressed_model"].update(figures)
        _records.write_json(path, record)

    def snapshot_training(self, name, task, model, dataset, img_size, epochs, done, status):
        folder = os.path.join(self.trained, name)
        os.makedirs(folder)
        curve = _records.TrainingCurve(task, f"{name}/{model}")
        for _ in range(done):
            curve.add_epoch()
        record = _records.train_record(
            self.ws, folder, task=task, model=model, dataset=dataset, img_size=img_size,
            batch_size=32, epochs=epochs, learning_rate=0.001, optimizer="AdamW",
            status=status, curve=curve)
        if status == "stopped":
            record["error_detail"] = _records.stopped_detail("SIGHUP")
        _records.write_json(os.path.join(folder, "metadata.json"), record)
        self.caught_mid_run(folder, status)

    def snapshot_compression(self, source, method, ratio, status):
        source_folder = os.path.join(self.trained, source)
        folder = os.path.join(self.compressed, f"{source}_{method}_{ratio}")
        os.makedirs(folder)
        record = _records.compress_record(
            self.ws, folder, _records.read_json(os.path.join(source_folder, "metadata.json")),
            os.path.join(source_folder, "best_fx.pt"), method=method, ratio=ratio, status=status)
        if status == "stopped":
            record["error_detail"] = _records.stopped_detail("SIGTERM")
        _records.write_json(os.path.join(folder, "metadata.json"), record)
        self.caught_mid_run(folder, status)

    def snapshot_conversion(self, model_folder, device, version, data_type, status):
        name = os.path.basename(model_folder)
        folder = os.path.join(model_folder, "Converted", f"{name}_{device}_{version or ''}_{data_type}")
        os.makedirs(folder)
        source = os.path.join(model_folder, "best.onnx")
        record = _records.convert_record(
            self.ws, folder, source, _catalog.convert_task_info(device, version, data_type), status)
        if status == "stopped":
            record["error_detail"] = _records.stopped_detail("SIGHUP")
        _records.write_json(os.path.join(folder, "metadata.json"), record)
        self.caught_mid_run(folder, status)

    def snapshot_benchmark(self, conversion_folder, status):
        info = _records.read_json(os.path.join(conversion_folder, "metadata.json"))
        record = _records.benchmark_record(
            f"seed-{os.path.basename(conversion_folder)}", info["convert_task_info"], status)
        if status == "stopped":
            record["error_detail"] = _records.stopped_detail("SIGTERM")
        _records.write_json(os.path.join(conversion_folder, "benchmark.json"), [record])
        self.caught_mid_run(conversion_folder, status)


def seed_demo_project(ws):
    """Runs in the order a user would have done it, so folder times read naturally."""
    new_project(ws.root, PROJECT)
    demo = DemoProject(ws)
    yolo = os.path.join(demo.trained, "yolox-s-coco")
    resnet = os.path.join(demo.trained, "resnet18-cifar10")
    pruned = os.path.join(demo.compressed, "yolox-s-coco_PR_GM_0.5")

    demo.train("yolox-s-coco", "detection", "YOLOX-S", "coco-mini", 640, 30, AdamW(lr=0.001))
    demo.train("resnet18-cifar10", "classification", "ResNet18", "cifar10-mini", 224, 25,
               SGD(lr=0.01))
    demo.train("segformer-ade20k", "segmentation", "SegFormer-B0", "ade20k-missing-labels", 512,
               40, AdamW())
    for method, ratio in (("PR_GM", 0.3), ("PR_GM", 0.5), ("PR_L2", 0.5), ("FD_SVD", 0.4),
                          ("PR_GM", 0.95)):
        demo.compress("yolox-s-coco", method, ratio)
    demo.compress("resnet18-cifar10", "PR_L2", 0.4)
    demo.train("mobilenetv3-l-cifar10", "classification", "MobileNetV3-L", "cifar10-mini", 224, 20,
               AdamW(lr=0.001))
    demo.compress("mobilenetv3-l-cifar10", "PR_GM", 0.6)
    demo.set_compressed_figures("mobilenetv3-l-cifar10_PR_GM_0.6", flops=1_499_999,
                                number_of_parameters=2_500_000)
    demo.train("Re_yolox-s-coco_PR_L2_0.5", "detection", "YOLOX-S", "coco-mini", 640, 15,
               AdamW(lr=0.0005),
               fx_model=demo.server(demo.compressed, "yolox-s-coco_PR_L2_0.5", "compressed_model.pt"))

    demo.convert(yolo, "best.onnx", "jetson-agx-orin", "6.0", "FP16")
    demo.convert(yolo, "best.onnx", "jetson-nano", "4.6", "INT8")  # not offered: ends in "error"
    demo.convert(yolo, "best.onnx", "intel-xeon-w-2233", None, "FP32")
    demo.convert(yolo, "best.onnx", "a100", "8.6.1", "FP16")
    demo.convert(pruned, "compressed_model.onnx", "jetson-agx-orin", "6.0", "FP16")
    demo.convert(pruned, "compressed_model.onnx", "x86-cpu", None, "FP32")
    demo.convert(resnet, "best.onnx", "jetson-nano", "4.6", "FP16")

    demo.benchmark(yolo, "yolox-s-coco_jetson-agx-orin_6.0_FP16", "jetson-agx-orin", "6.0")
    # Wrong JetPack for this conversion: the record ends in "error".
    demo.benchmark(yolo, "yolox-s-coco_jetson-agx-orin_6.0_FP16", "jetson-agx-orin", "5.1.1")
    demo.benchmark(yolo, "yolox-s-coco_intel-xeon-w-2233__FP32", "intel-xeon-w-2233", None)
    # Measured again: one file with three records.
    demo.benchmark(yolo, "yolox-s-coco_jetson-agx-orin_6.0_FP16", "jetson-agx-orin", "6.0")
    demo.benchmark(pruned, "yolox-s-coco_PR_GM_0.5_jetson-agx-orin_6.0_FP16", "jetson-agx-orin", "6.0")
    demo.benchmark(pruned, "yolox-s-coco_PR_GM_0.5_x86-cpu__FP32", "x86-cpu", None)
    demo.snapshot_benchmark(os.path.join(resnet, "Converted", "resnet18-cifar10_jetson-nano_4.6_FP16"),
                            "stopped")
    demo.benchmark(resnet, None, "a100", "8.6.1")
    demo.snapshot_benchmark(os.path.join(yolo, "Converted", "yolox-s-coco_a100_8.6.1_FP16"),
                            "in_progress")

    demo.snapshot_compression("resnet18-cifar10", "FD_TK", -0.2, "stopped")
    demo.snapshot_conversion(yolo, "raspberry-pi-4b", None, "INT8", "stopped")
    demo.snapshot_training("efficientformer-voc", "segmentation", "EfficientFormer", "voc-mini",
                           512, 50, 12, "stopped")
    demo.snapshot_compression("yolox-s-coco", "PR_L2", 0.7, "in_progress")
    demo.snapshot_training("mobilenetv3-flowers", "classification", "MobileNetV3-L", "flowers-5",
                           224, 20, 8, "in_progress")
    demo.snapshot_conversion(yolo, "galaxy-s23", None, "FP16", "in_progress")
    _records.write_json(os.path.join(ws.root, SEEDED_RUNS_FILE), demo.in_progress)


def seed(root):
    ws = Workspace(root)
    os.environ["HALYARD_SIM_ROOT"] = ws.root
    os.environ["HALYARD_SIM_TASK_SECONDS"] = "0"
    os.environ.pop("HALYARD_SIM_STATE_DIR", None)
    os.chdir(ws.root)
    seed_datasets(ws.root)
    with contextlib.redirect_stdout(io.StringIO()):
        seed_demo_project(ws)
    write(os.path.join(ws.root, "notebooks", "README.md"),
          "Scratch notebooks. Not a project: it has no metadata.json.\n")


if __name__ == "__main__":
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit(f"usage: {sys.argv[0]} EXISTING_EMPTY_FOLDER")
    seed(sys.argv[1])
