"""Latency of a converted model on the device it was converted for."""
import contextlib
import fcntl
import os
import uuid

from halyard import _catalog, _records, _run
from halyard._calls import recorded
from halyard._workspace import Workspace, task_seconds
from halyard.exceptions import BenchmarkError


@contextlib.contextmanager
def _locked(folder):
    # Benchmarks of one model may run side by side and all rewrite the same list.
    with open(os.path.join(folder, ".benchmark.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


class Benchmarker:
    def __init__(self):
        self._ws = Workspace.current()

    @recorded("Benchmarker.benchmark_model")
    def benchmark_model(self, input_model_path, target_device_name, target_software_version=None):
        device_name = str(target_device_name)
        version = None if target_software_version is None else str(target_software_version)
        if _catalog.find_device(device_name) is None:
            raise ValueError(f"Unknown target_device_name {device_name!r}")
        model_file = self._ws.resolve(input_model_path)
        if not os.path.isfile(model_file):
            raise FileNotFoundError(f"Model file not found: {input_model_path}")
        folder = os.path.dirname(model_file)
        source = _records.read_json(os.path.join(folder, "metadata.json"))
        source = source if isinstance(source, dict) else {}
        converted = source.get("convert_task_info")
        converted = converted if isinstance(converted, dict) else {}
        target = (device_name, version)
        if (converted.get("device_name"), converted.get("software_version")) == target:
            info = converted
        else:
            info = _catalog.convert_task_info(
                device_name, version, converted.get("data_type") or "FP32")
        benchmark_id = uuid.uuid4().hex
        path = os.path.join(folder, "benchmark.json")
        latest = {}

        def save(status, detail=None, latency=None):
            latest.clear()
            latest.update(_records.benchmark_record(benchmark_id, info, status, latency))
            if detail:
                latest["error_detail"] = detail
            with _locked(folder):
                records = _records.read_json(path)
                records = [r for r in records if isinstance(r, dict)
                           and r.get("benchmark_id") != benchmark_id] \
                    if isinstance(records, list) else []
                # Newest first: the app reads a file's first record as its current status.
                _records.write_json(path, [dict(latest)] + records)
            print(_run.JSON_SAVED, flush=True)

        save("in_progress")
        with _run.TaskRun("Benchmark", save):
            _run.log(f"Benchmarking on {info['display_device_name']}.")
            if source.get("status") != "completed":
                raise BenchmarkError(
                    f"{input_model_path} has no completed result record beside it.")
            if converted and info is not converted:
                got = " ".join(filter(None, (converted.get("device_name"),
                                             converted.get("software_version"))))
                want = " ".join(filter(None, (device_name, version)))
                raise BenchmarkError(f"The model was converted for {got}, not for {want}.")
            for step in _run.pace(5, task_seconds()):
                _run.log(f"Benchmark round {step}/5")
            flops = self._flops(folder, source)
            latency = _records.latency_ms(flops, device_name, info["data_type"], benchmark_id)
            save("completed", latency=latency)
            _run.log(f"Latency: {latency} ms")
        return dict(latest)

    @staticmethod
    def _flops(folder, record):
        """FLOPs of the measured model; a conversion's own record does not carry them."""
        if record.get("task_type") == "convert":
            model_folder = os.path.dirname(os.path.dirname(folder))
            record = _records.read_json(os.path.join(model_folder, "metadata.json")) or {}
        figures = (record.get("results") or {}).get("compressed_model")
        if figures:
            return figures["flops"]
        info = record.get("model_info") or {}
        if info.get("model") in _catalog.MODEL_FIGURES:
            size = info["input_shapes"][0]["dimension"][0]
            return _records.model_figures(info["model"], size)["flops"]
        return 1e9
