#!/usr/bin/python3
"""Finishes the runs that the seeded demo project shows in progress, as if they had been running
all along: a seeded training grows epoch by epoch over SECONDS and then completes, the other
seeded runs complete at the end, each writing what the toolkit writes when it completes.

Usage: settle_seeded.py ROOT SECONDS. The simulator starts it when SIM_SETTLE_SEEDED_SECONDS is
set; without it the seeded runs stay in progress, the state many whole-app tests rely on.
A run whose record is no longer in progress (stopped or deleted meanwhile) is left as it is.
"""
import contextlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "pylib"))

from halyard import _catalog, _records, _run  # noqa: E402
from halyard._workspace import Workspace  # noqa: E402
from halyard.benchmarker import Benchmarker  # noqa: E402
from seed_workspace import SEEDED_RUNS_FILE  # noqa: E402

IN_PROGRESS = "in_progress"


def record_in_progress(folder):
    record = _records.read_json(os.path.join(folder, "metadata.json"))
    return record if isinstance(record, dict) and record.get("status") == IN_PROGRESS else None


class SeededTraining:
    """A seeded training, its curve rebuilt from the same seed so that its first epochs stay."""

    def __init__(self, ws, folder, record):
        self.ws, self.folder, self.record = ws, folder, record
        info = record["model_info"]
        self.model = info["model"]
        self.curve = _records.TrainingCurve(info["task"], f"{os.path.basename(folder)}/{self.model}")
        for _ in record["training_result"]["train_losses"]:
            self.curve.add_epoch()
        self.epochs = int(record["training_info"]["epochs"])

    @property
    def epochs_left(self):
        return max(0, self.epochs - len(self.curve.result["train_losses"]))

    def save(self, status):
        info, training = self.record["model_info"], self.record["training_info"]
        record = _records.train_record(
            self.ws, self.folder, task=info["task"], model=self.model, dataset=info["dataset"],
            img_size=info["input_shapes"][0]["dimension"][0], batch_size=training["batch_size"],
            epochs=self.epochs, learning_rate=training["learning_rate"],
            optimizer=training["optimizer"], status=status, curve=self.curve)
        _records.write_json(os.path.join(self.folder, "metadata.json"), record)

    def add_epoch(self):
        if record_in_progress(self.folder) is None:
            return
        self.curve.add_epoch()
        self.save(IN_PROGRESS)

    def complete(self):
        if record_in_progress(self.folder) is None:
            return
        while self.epochs_left:
            self.curve.add_epoch()
        _records.write_placeholder(os.path.join(self.folder, "best_fx.pt"), self.model)
        _records.write_placeholder(os.path.join(self.folder, "best.onnx"), self.model)
        self.save("completed")


def complete_compression(ws, folder, record):
    source_file = ws.resolve(record["input_model_path"])
    source = _records.read_json(os.path.join(os.path.dirname(source_file), "metadata.json"))
    info = record["compression_info"]
    method = info["method"]
    _records.write_placeholder(os.path.join(folder, "compressed_model.pt"), method)
    _records.write_placeholder(os.path.join(folder, "compressed_model.onnx"), method)
    _records.write_json(os.path.join(folder, "metadata.json"), _records.compress_record(
        ws, folder, source, source_file, method=method, ratio=info["ratio"], status="completed"))


def complete_conversion(ws, folder, record):
    info = record["convert_task_info"]
    converted = ws.resolve(record["converted_model_path"])
    _records.write_placeholder(
        converted, f"{info['framework']} {info['device_name']} {info['data_type']}")
    if info["framework"] == "openvino":
        _records.write_placeholder(os.path.splitext(converted)[0] + ".bin", "weights")
    _records.write_json(os.path.join(folder, "metadata.json"), _records.convert_record(
        ws, folder, ws.resolve(record["input_model_path"]), info, "completed"))


def complete_benchmarks(folder):
    """Completes the benchmark records of `folder` that are in progress, newest first kept."""
    path = os.path.join(folder, "benchmark.json")
    records = _records.read_json(path)
    if not isinstance(records, list):
        return
    source = _records.read_json(os.path.join(folder, "metadata.json")) or {}
    flops = Benchmarker._flops(folder, source)
    finished = []
    for record in records:
        if isinstance(record, dict) and record.get("status") == IN_PROGRESS:
            info = record["benchmark_task_info"]
            latency = _records.latency_ms(flops, info["device_name"], info["data_type"],
                                          record["benchmark_id"])
            record = _records.benchmark_record(record["benchmark_id"], info, "completed", latency)
        finished.append(record)
    if finished != records:
        _records.write_json(path, finished)


def complete(ws, folder, trainings):
    record = record_in_progress(folder)
    if folder in trainings:
        trainings[folder].complete()
    elif record is not None and record.get("task_type") == "compress":
        complete_compression(ws, folder, record)
    elif record is not None and record.get("task_type") == "convert":
        complete_conversion(ws, folder, record)
    complete_benchmarks(folder)


def settle(root, seconds):
    ws = Workspace(root)
    listing = os.path.join(ws.root, SEEDED_RUNS_FILE)
    folders = _records.read_json(listing)
    if not isinstance(folders, list):
        return
    folders = [os.path.join(ws.root, folder) for folder in folders if isinstance(folder, str)]
    trainings = {}
    for folder in folders:
        record = record_in_progress(folder)
        if record is not None and record.get("task_type") == "train":
            trainings[folder] = SeededTraining(ws, folder, record)
    steps = max([1] + [training.epochs_left for training in trainings.values()])
    for step in _run.pace(steps, seconds):
        if step == steps:
            break
        for training in trainings.values():
            if training.epochs_left > 1:
                training.add_epoch()
    for folder in folders:
        complete(ws, folder, trainings)
    with contextlib.suppress(FileNotFoundError):
        os.remove(listing)


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} ROOT SECONDS")
    root = sys.argv[1]
    try:
        seconds = float(sys.argv[2])
    except ValueError:
        seconds = -1
    if not os.path.isdir(root) or not seconds >= 0:
        sys.exit(f"usage: {sys.argv[0]} ROOT SECONDS (an existing folder, seconds >= 0)")
    settle(root, seconds)
    print(f"Seeded runs of {root} settled.", flush=True)


if __name__ == "__main__":
    main()
