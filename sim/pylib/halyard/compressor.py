"""Structured pruning and filter decomposition of a trained model."""
import os

from halyard import _catalog, _records, _run
from halyard._calls import recorded
from halyard._workspace import Workspace, task_seconds
from halyard.enums import CompressionMethod, RecommendationMethod, text_of
from halyard.exceptions import CompressionError

_RECOMMENDATION_FOR = {"PR": "slamp", "FD": "vbmf"}

# Above this ratio the recommended pruning empties the thinnest layers of every model the
# trainer offers, so the run fails once it has looked at the model.
MAX_PRUNING_RATIO = 0.9


def _check_input_shapes(shapes):
    ok = isinstance(shapes, list) and shapes and all(
        isinstance(s, dict)
        and all(isinstance(s.get(k), int) and s[k] > 0 for k in ("batch", "channel"))
        and isinstance(s.get("dimension"), list) and s["dimension"]
        and all(isinstance(d, int) and d > 0 for d in s["dimension"])
        for s in shapes)
    if not ok:
        raise ValueError('input_shapes must be a list like [{"batch": 1, "channel": 3, '
                         f'"dimension": [224, 224]}}], not {shapes!r}')


class Compressor:
    def __init__(self):
        self._ws = Workspace.current()

    @recorded("Compressor.recommendation_compression")
    def recommendation_compression(self, compression_method, recommendation_method,
                                   recommendation_ratio, input_model_path, output_dir,
                                   input_shapes):
        method = text_of(compression_method, CompressionMethod, "compression_method")
        recommendation = text_of(recommendation_method, RecommendationMethod,
                                 "recommendation_method")
        family = method[:2]
        if recommendation != _RECOMMENDATION_FOR[family]:
            raise ValueError(f"{method} takes RecommendationMethod."
                             f"{_RECOMMENDATION_FOR[family].upper()}, not {recommendation}")
        ratio = recommendation_ratio
        if isinstance(ratio, bool) or not isinstance(ratio, (int, float)):
            raise ValueError(f"recommendation_ratio must be a number, not {ratio!r}")
        if family == "PR" and not 0 < ratio < 1:
            raise ValueError(f"Pruning ratios lie between 0 and 1, not {ratio}")
        if family == "FD" and not -1 <= ratio <= 1:
            raise ValueError(f"Decomposition ratios lie between -1 and 1, not {ratio}")
        _check_input_shapes(input_shapes)
        model_file = self._ws.resolve(input_model_path)
        if not os.path.isfile(model_file):
            raise FileNotFoundError(f"Model file not found: {input_model_path}")
        source = _records.read_json(os.path.join(os.path.dirname(model_file), "metadata.json"))
        if not isinstance(source, dict) or source.get("status") != "completed" \
                or not isinstance(source.get("model_info"), dict):
            raise CompressionError(
                f"{input_model_path} has no completed training record beside it.")
        if source["model_info"].get("model") not in _catalog.MODEL_FIGURES:
            raise CompressionError(f"Unknown model in {input_model_path}'s record.")

        folder = self._ws.resolve(output_dir)
        _run.create_output_folder(folder)
        record = _records.RunRecord(folder, lambda status: _records.compress_record(
            self._ws, folder, source, model_file, method=method, ratio=ratio, status=status))

        record.save("in_progress")
        _run.announce_folder(self._ws.to_server_path(folder))
        with _run.TaskRun("Compression", record.save):
            _run.log(f"Compressing with {method} ({recommendation}), ratio {ratio}.")
            steps = 4
            for step in _run.pace(steps, task_seconds()):
                if step == 1 and family == "PR" and ratio >= MAX_PRUNING_RATIO:
                    raise CompressionError(
                        f"Pruning ratio {ratio} removes every filter of layer "
                        f"'backbone.stem.conv'; use a ratio below {MAX_PRUNING_RATIO}.")
                _run.log(f"Compression step {step}/{steps}")
            _records.write_placeholder(os.path.join(folder, "compressed_model.pt"), method)
            _records.write_placeholder(os.path.join(folder, "compressed_model.onnx"), method)
            record.save("completed")
            _run.log("Compression completed.")
        return record.value
