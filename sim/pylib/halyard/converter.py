"""Conversion of a model's ONNX file for a target framework and device."""
import os

from halyard import _catalog, _records, _run
from halyard._calls import recorded
from halyard._workspace import Workspace, task_seconds
from halyard.enums import DataType, text_of
from halyard.exceptions import ConversionError


class Converter:
    def __init__(self):
        self._ws = Workspace.current()

    @recorded("Converter.convert_model")
    def convert_model(self, input_model_path, output_dir, target_framework, target_device_name,
                      target_data_type, target_software_version=None):
        data_type = text_of(target_data_type, DataType, "target_data_type")
        framework, device_name = str(target_framework), str(target_device_name)
        version = None if target_software_version is None else str(target_software_version)
        found = _catalog.find_device(device_name)
        if found is None:
            raise ValueError(f"Unknown target_device_name {device_name!r}")
        if found[0] != framework:
            raise ValueError(f"{device_name} is reached through {found[0]}, not {framework!r}")
        model_file = self._ws.resolve(input_model_path)
        if not os.path.isfile(model_file):
            raise FileNotFoundError(f"Model file not found: {input_model_path}")
        source = _records.read_json(os.path.join(os.path.dirname(model_file), "metadata.json"))
        options = source.get("available_options") if isinstance(source, dict) else None

        folder = self._ws.resolve(output_dir)
        _run.create_output_folder(folder)
        info = _catalog.convert_task_info(device_name, version, data_type)
        record = _records.RunRecord(folder, lambda status: _records.convert_record(
            self._ws, folder, model_file, info, status))

        record.save("in_progress")
        _run.announce_folder(self._ws.to_server_path(folder))
        with _run.TaskRun("Conversion", record.save):
            target = f"{info['display_device_name']} {info['display_software_version']}".strip()
            _run.log(f"Converting to {info['display_framework']} for {target} ({data_type}).")
            if not _catalog.supports(options, framework, device_name, version, data_type):
                raise ConversionError(
                    f"{info['display_framework']} {data_type} on {target} is not among the "
                    f"available options of {input_model_path}.")
            for step in _run.pace(3, task_seconds()):
                _run.log(f"Conversion step {step}/3")
            converted = self._ws.resolve(record.value["converted_model_path"])
            _records.write_placeholder(converted, f"{framework} {device_name} {data_type}")
            if framework == "openvino":
                _records.write_placeholder(os.path.splitext(converted)[0] + ".bin", "weights")
            record.save("completed")
            _run.log("Conversion completed.")
        return record.value
