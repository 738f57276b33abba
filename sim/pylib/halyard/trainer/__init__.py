"""Training and retraining of the vision models."""
import json
import math
import os

from halyard import _catalog, _records, _run
from halyard._calls import recorded
from halyard._workspace import Workspace, task_seconds
from halyard.enums import Task, text_of
from halyard.exceptions import DatasetError
from halyard.trainer.augmentations import Transform
from halyard.trainer.optimizers import Optimizer
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp

# Rewriting the whole record after each of 10 000 epochs would swamp the disk; a few
# hundred updates per run are plenty for the charts.
_MAX_UPDATES = 200


def _positive_int(name, value):
    if isinstance(value, bool) or not isinstance(value, int) or value <= 0:
        raise ValueError(f"{name} must be a whole number greater than 0, not {value!r}")
    return value


def _gpu_list(gpus):
    if not isinstance(gpus, str):
        raise ValueError(f'gpus must be text such as "0, 1", not {gpus!r}')
    parts = [p.strip() for p in gpus.split(",") if p.strip()]
    if not all(p.isdigit() for p in parts):
        raise ValueError(f'gpus must list GPU indices such as "0, 1", not {gpus!r}')
    return [int(p) for p in parts] or [0]


def _check_dataset(folder):
    """The dataset problems that only show once training reads the data."""
    mapping_path = os.path.join(folder, "id_mapping.json")
    try:
        with open(mapping_path, encoding="utf-8") as f:
            mapping = json.load(f)
    except ValueError as e:
        raise DatasetError(f"{mapping_path} is not valid JSON: {e}") from e
    if not isinstance(mapping, dict) or not mapping or not all(
            k.isdigit() and isinstance(v, str) and v for k, v in mapping.items()):
        raise DatasetError(
            f"{mapping_path} must map class ids (\"0\", \"1\", ...) to class names.")
    images = {os.path.splitext(n)[0] for n in os.listdir(os.path.join(folder, "images"))}
    labels = {os.path.splitext(n)[0] for n in os.listdir(os.path.join(folder, "labels"))}
    if not images:
        raise DatasetError(f"{folder}/images holds no images.")
    unlabelled = sorted(images - labels)
    if unlabelled:
        raise DatasetError(
            f"{len(unlabelled)} image(s) have no label file: {', '.join(unlabelled[:5])}")


class Trainer:
    def __init__(self, task):
        self.task = text_of(task, Task, "task")
        self._ws = Workspace.current()
        self._dataset = None
        self._model = None
        self._training = None

    @recorded("Trainer.set_dataset")
    def set_dataset(self, dataset_root_path):
        folder = self._ws.resolve(dataset_root_path)
        if not os.path.isdir(folder):
            raise FileNotFoundError(f"Dataset folder not found: {dataset_root_path}")
        missing = [n for n in ("images", "labels", "id_mapping.json")
                   if not os.path.exists(os.path.join(folder, n))]
        if missing:
            raise DatasetError(f"{dataset_root_path} lacks {', '.join(missing)}")
        self._dataset = folder

    @recorded("Trainer.set_model_config")
    def set_model_config(self, model_name, img_size, fx_model_path=None):
        if model_name not in _catalog.MODELS[self.task]:
            choices = ", ".join(_catalog.MODELS[self.task])
            raise ValueError(f"{model_name!r} is not a {self.task} model; choose one of {choices}")
        _positive_int("img_size", img_size)
        if fx_model_path is not None and not os.path.isfile(self._ws.resolve(fx_model_path)):
            raise FileNotFoundError(f"Model file not found: {fx_model_path}")
        self._model = (model_name, img_size, fx_model_path)

    @recorded("Trainer.set_augmentation_config")
    def set_augmentation_config(self, train_transforms, inference_transforms):
        for name, transforms in (("train_transforms", train_transforms),
                                 ("inference_transforms", inference_transforms)):
            if not isinstance(transforms, list) or not all(
                    isinstance(t, Transform) for t in transforms):
                raise ValueError(f"{name} must be a list of halyard.trainer.augmentations items")

    @recorded("Trainer.set_training_config")
    def set_training_config(self, epochs, batch_size, optimizer, scheduler):
        _positive_int("epochs", epochs)
        _positive_int("batch_size", batch_size)
        if not isinstance(optimizer, Optimizer):
            raise ValueError("optimizer must come from halyard.trainer.optimizers")
        if not isinstance(scheduler, CosineAnnealingWarmRestartsWithCustomWarmUp):
            raise ValueError("scheduler must come from halyard.trainer.schedulers")
        self._training = (epochs, batch_size, optimizer)

    @recorded("Trainer.train")
    def train(self, gpus, project_name, output_dir):
        for needed, call in ((self._dataset, "set_dataset"), (self._model, "set_model_config"),
                             (self._training, "set_training_config")):
            if needed is None:
                raise RuntimeError(f"Call trainer.{call}() before trainer.train().")
        if not isinstance(project_name, str) or not project_name or "/" in project_name:
            raise ValueError(f"project_name must be a folder name, not {project_name!r}")
        gpu_ids = _gpu_list(gpus)
        model_name, img_size, _ = self._model
        epochs, batch_size, optimizer = self._training

        folder = os.path.join(self._ws.resolve(output_dir), project_name)
        _run.create_output_folder(folder)
        curve = _records.TrainingCurve(self.task, f"{project_name}/{model_name}")
        record = _records.RunRecord(folder, lambda status: _records.train_record(
            self._ws, folder, task=self.task, model=model_name,
            dataset=os.path.basename(self._dataset), img_size=img_size,
            batch_size=batch_size, epochs=epochs, learning_rate=optimizer.lr,
            optimizer=optimizer.name, status=status, curve=curve))

        record.save("in_progress")
        _run.announce_folder(self._ws.to_server_path(folder))
        stride = math.ceil(epochs / _MAX_UPDATES)
        with _run.TaskRun("Training", record.save), \
                _run.gpu_job(gpu_ids, f"train {project_name}"):
            _check_dataset(self._dataset)
            _run.log(f"Training {model_name} on GPU {', '.join(map(str, gpu_ids))} "
                     f"for {epochs} epoch(s).")
            for epoch in _run.pace(epochs, task_seconds()):
                curve.add_epoch()
                if epoch % stride == 0 or epoch == epochs:
                    record.save("in_progress")
                    _run.log(self._epoch_line(curve, epoch, epochs))
            _records.write_placeholder(os.path.join(folder, "best_fx.pt"), model_name)
            _records.write_placeholder(os.path.join(folder, "best.onnx"), model_name)
            record.save("completed")
            _run.log("Training completed.")
        return record.value

    @staticmethod
    def _epoch_line(curve, epoch, epochs):
        r, key = curve.result, str(epoch)
        primary = r["primary_metric"]
        return (f"Epoch {epoch}/{epochs} train_loss={r['train_losses'][key]} "
                f"valid_loss={r['valid_losses'][key]} "
                f"{primary}={r['valid_metrics'][key][primary]['mean']}")
