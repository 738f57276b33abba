"""Result files ("metadata.json", "benchmark.json") as the toolkit writes them."""
import json
import math
import os
import random
import traceback

from halyard import _catalog


def write_json(path, value):
    # Readers poll these files while runs rewrite them: replace atomically so that a
    # reader never sees half a file. The temporary name is hidden from Jupyter listings.
    folder, name = os.path.split(path)
    tmp = os.path.join(folder, f".{name}.{os.getpid()}.tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=2)
        f.write("\n")
    os.replace(tmp, path)


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


class RunRecord:
    """A run's "metadata.json" in `folder`, rebuilt by `build(status)` at every save."""

    def __init__(self, folder, build):
        self._path = os.path.join(folder, "metadata.json")
        self._build = build
        self.value = {}

    def save(self, status, detail=None):
        self.value.update(self._build(status))
        if detail:
            self.value["error_detail"] = detail
        write_json(self._path, self.value)


def write_placeholder(path, kind):
    with open(path, "wb") as f:
        f.write(f"halyard-sim placeholder: {kind}\n".encode())


def error_detail(exc):
    return {
        "name": type(exc).__name__,
        "message": str(exc),
        "data": {"error_log": "".join(traceback.format_exception(exc)).rstrip("\n")},
    }


def stopped_detail(signal_name):
    return {
        "name": "TaskStopped",
        "message": f"The task was stopped ({signal_name}).",
        "data": {"error_log": f"Received {signal_name}; the run ended before it completed."},
    }


def input_shapes(img_size):
    return [{"batch": 1, "channel": 3, "dimension": [img_size, img_size]}]


def model_figures(model, img_size):
    """Size in MB; FLOPs and parameters as plain counts, as the toolkit reports them."""
    params_m, gflops, size_mb = _catalog.MODEL_FIGURES[model]
    base = 640 if model.startswith("YOLOX") else 224
    return {
        "size": round(size_mb, 2),
        "flops": int(gflops * 1e9 * (img_size / base) ** 2),
        "number_of_parameters": int(params_m * 1_000_000),
    }


def compressed_figures(original, method, ratio):
    if method.startswith("PR_"):
        keep = 1.0 - ratio
        param_keep, flop_keep = keep ** 1.7, keep ** 1.85
    else:
        # Decomposition ratios run from -1 (keep most rank) to 1 (keep least).
        param_keep = 0.78 - 0.36 * ratio
        flop_keep = 0.82 - 0.40 * ratio
    return {
        "size": round(original["size"] * param_keep + 0.05, 2),
        "flops": int(original["flops"] * flop_keep),
        "number_of_parameters": int(original["number_of_parameters"] * param_keep),
    }


def latency_ms(flops, device_name, data_type, seed):
    rng = random.Random(seed)
    base = 0.35 + flops / 9e9
    value = base * _catalog.DEVICE_SLOWDOWN[device_name] / _catalog.DATA_TYPE_SPEEDUP[data_type]
    return round(value * rng.uniform(0.93, 1.07), 3)


class TrainingCurve:
    """Losses and metrics that improve epoch by epoch, the same for the same seed."""

    def __init__(self, task, seed, quality=1.0):
        self._rng = random.Random(seed)
        self._metrics = _catalog.METRICS[task]
        self._ceiling = {m: self._rng.uniform(0.62, 0.93) * quality for m in self._metrics}
        self._best = None
        self.result = {
            "train_losses": {},
            "valid_losses": {},
            "train_metrics": {},
            "valid_metrics": {},
            "metrics_list": list(self._metrics),
            "best_epoch": None,
            "primary_metric": self._metrics[0],
        }

    def add_epoch(self):
        r = self.result
        epoch = len(r["train_losses"]) + 1
        noise = self._rng.gauss
        decay = math.exp(-epoch / 6.0)
        r["train_losses"][str(epoch)] = round(0.35 + 2.4 * decay + abs(noise(0, 0.02)), 4)
        r["valid_losses"][str(epoch)] = round(0.42 + 2.2 * decay + abs(noise(0, 0.04)), 4)
        rise = 1.0 - math.exp(-epoch / 5.0)
        for key, spread in (("train_metrics", 0.01), ("valid_metrics", 0.025)):
            r[key][str(epoch)] = {
                m: {"mean": round(min(0.999, max(0.0, c * rise + noise(0, spread))), 4)}
                for m, c in self._ceiling.items()
            }
        primary = r["valid_metrics"][str(epoch)][r["primary_metric"]]["mean"]
        if self._best is None or primary > self._best:
            self._best = primary
            r["best_epoch"] = str(epoch)


def train_record(ws, folder, *, task, model, dataset, img_size, batch_size, epochs,
                 learning_rate, optimizer, status, curve=None):
    """Result record of a training run whose model folder is `folder` (a real path)."""
    record = {
        "task_type": "train",
        "status": status,
        "output_dir": ws.to_server_path(folder),
        "best_fx_model_path": ws.to_server_path(os.path.join(folder, "best_fx.pt")),
        "best_onnx_model_path": ws.to_server_path(os.path.join(folder, "best.onnx")),
        "model_info": {
            "task": task,
            "model": model,
            "dataset": dataset,
            "input_shapes": input_shapes(img_size),
        },
        "training_info": {
            "batch_size": batch_size,
            "epochs": epochs,
            "learning_rate": learning_rate,
            "optimizer": optimizer,
        },
        "training_result": curve.result if curve else TrainingCurve(task, folder).result,
    }
    if status == "completed":
        record["available_options"] = _catalog.available_options(task)
    return record


def compress_record(ws, folder, source_record, input_model_file, *, method, ratio, status):
    model_info = source_record["model_info"]
    original = model_figures(model_info["model"], model_info["input_shapes"][0]["dimension"][0])
    record = {
        "task_type": "compress",
        "status": status,
        "input_model_path": ws.to_server_path(input_model_file),
        "compressed_model_path": ws.to_server_path(os.path.join(folder, "compressed_model.pt")),
        "compressed_onnx_model_path": ws.to_server_path(
            os.path.join(folder, "compressed_model.onnx")),
        "compression_info": {"method": method, "ratio": ratio},
        "results": {"original_model": original},
        "model_info": model_info,
        "training_info": source_record.get("training_info"),
        "training_result": source_record.get("training_result"),
    }
    if status == "completed":
        record["results"]["compressed_model"] = compressed_figures(original, method, ratio)
        record["available_options"] = _catalog.available_options(model_info["task"])
    return record


def convert_record(ws, folder, input_model_file, info, status):
    suffix = _catalog.MODEL_FILE_SUFFIX[info["framework"]]
    return {
        "task_type": "convert",
        "status": status,
        "input_model_path": ws.to_server_path(input_model_file),
        "converted_model_path": ws.to_server_path(os.path.join(folder, f"model.{suffix}")),
        "convert_task_info": info,
    }


def benchmark_record(benchmark_id, info, status, latency=None):
    record = {
        "benchmark_id": benchmark_id,
        "status": status,
        "benchmark_task_info": {
            "framework": info["framework"],
            "display_framework": info["display_framework"],
            "device_name": info["device_name"],
            "display_device_name": info["display_device_name"],
            "software_version": info["software_version"],
            "display_software_version": info["display_software_version"],
            "data_type": info["data_type"],
        },
    }
    if latency is not None:
        record["benchmark_result"] = {"latency": latency}
    return record
