"""What the toolkit can train, and which targets it can convert and benchmark for."""

MODELS = {
    "detection": ["YOLOX-S", "YOLOX-M", "YOLOX-L", "YOLOX-X"],
    "classification": [
        "EfficientFormer", "ResNet18", "ResNet34", "ResNet50", "MobileNetV3-S", "MobileNetV3-L",
        "MobileViT-S", "ViT-T", "MixNet-L", "MixNet-M", "MixNet-S",
    ],
    "segmentation": [
        "EfficientFormer", "ResNet50", "MobileNetV3-S", "SegFormer-B0", "MixNet-L", "MixNet-M",
        "MixNet-S", "PIDNet",
    ],
}

TASK_FOLDERS = {
    "detection": "Object Detection",
    "classification": "Image Classification",
    "segmentation": "Sementic Segmentation",
}

METRICS = {
    "detection": ["mAP50", "mAP50_95"],
    "classification": ["accuracy", "top5_accuracy"],
    "segmentation": ["mIoU", "pixel_accuracy"],
}

# Parameters (millions), GFLOPs at 640 px for detection and 224 px otherwise, file size (MB).
MODEL_FIGURES = {
    "YOLOX-S": (8.97, 26.8, 34.3), "YOLOX-M": (25.3, 73.8, 96.8),
    "YOLOX-L": (54.2, 155.6, 207.1), "YOLOX-X": (99.1, 281.9, 378.6),
    "EfficientFormer": (12.3, 1.3, 47.2), "ResNet18": (11.7, 1.8, 44.7),
    "ResNet34": (21.8, 3.7, 83.3), "ResNet50": (25.6, 4.1, 97.8),
    "MobileNetV3-S": (2.5, 0.06, 9.7), "MobileNetV3-L": (5.5, 0.22, 21.1),
    "MobileViT-S": (5.6, 2.0, 21.5), "ViT-T": (5.7, 1.3, 21.8),
    "MixNet-L": (7.3, 0.57, 28.2), "MixNet-M": (5.0, 0.36, 19.4), "MixNet-S": (4.1, 0.26, 15.9),
    "SegFormer-B0": (3.8, 8.4, 14.6), "PIDNet": (7.6, 47.6, 29.1),
}

# Per framework: (device_name, display_device_name, brand, [(version, version label)], data types)
FRAMEWORKS = [
    ("tensorrt", "TensorRT", [
        ("jetson-agx-orin", "Jetson AGX Orin", "NVIDIA",
         [("6.0", "JetPack 6.0"), ("5.1.1", "JetPack 5.1.1")], ["FP16", "INT8"]),
        ("jetson-nano", "Jetson Nano", "NVIDIA", [("4.6", "JetPack 4.6")], ["FP16"]),
        ("a100", "A100", "NVIDIA", [("8.6.1", "TensorRT 8.6.1")], ["FP32", "FP16", "INT8"]),
    ]),
    ("openvino", "OpenVINO", [
        ("intel-xeon-w-2233", "Intel Xeon W-2233", "Intel", [], ["FP32", "FP16"]),
    ]),
    ("tensorflow_lite", "TensorFlow Lite", [
        ("raspberry-pi-4b", "Raspberry Pi 4B", "Raspberry Pi", [], ["FP32", "INT8"]),
        ("galaxy-s23", "Galaxy S23", "Samsung", [], ["FP16", "INT8"]),
    ]),
    ("onnx", "ONNX", [
        ("x86-cpu", "x86 CPU", "Intel", [], ["FP32"]),
    ]),
]

MODEL_FILE_SUFFIX = {"tensorrt": "trt", "openvino": "xml", "tensorflow_lite": "tflite", "onnx": "onnx"}

# Rough speed of each device relative to an A100, used to make latencies plausible.
DEVICE_SLOWDOWN = {
    "jetson-agx-orin": 6.0, "jetson-nano": 48.0, "a100": 1.0, "intel-xeon-w-2233": 22.0,
    "raspberry-pi-4b": 160.0, "galaxy-s23": 30.0, "x86-cpu": 26.0,
}
DATA_TYPE_SPEEDUP = {"FP32": 1.0, "FP16": 1.9, "INT8": 3.1}


def find_device(device_name):
    """(framework, display framework, device row) of a device, or None."""
    for framework, display_framework, devices in FRAMEWORKS:
        for device in devices:
            if device[0] == device_name:
                return framework, display_framework, device
    return None


def frameworks_for(task):
    # Segmentation heads use resize ops that the mobile runtimes do not take.
    if task == "segmentation":
        return [f for f in FRAMEWORKS if f[0] != "tensorflow_lite"]
    return FRAMEWORKS


def available_options(task):
    return [
        {
            "framework": framework,
            "display_framework": display_framework,
            "devices": [
                {
                    "device_name": name,
                    "display_device_name": display_name,
                    "display_brand_name": brand,
                    "software_versions": [
                        {"software_version": v, "display_software_versions": label}
                        for v, label in versions
                    ],
                    "data_types": list(data_types),
                }
                for name, display_name, brand, versions, data_types in devices
            ],
        }
        for framework, display_framework, devices in frameworks_for(task)
    ]


def supports(options, framework, device_name, software_version, data_type):
    for entry in options or []:
        if entry.get("framework") != framework:
            continue
        for device in entry.get("devices", []):
            if device.get("device_name") != device_name:
                continue
            versions = [v.get("software_version") for v in device.get("software_versions", [])]
            version_ok = software_version in versions if versions else software_version is None
            return version_ok and data_type in device.get("data_types", [])
    return False


def convert_task_info(device_name, software_version, data_type):
    framework, display_framework, device = find_device(device_name)
    _, display_device_name, brand, versions, _ = device
    labels = dict(versions)
    return {
        "framework": framework,
        "device_name": device_name,
        "display_device_name": display_device_name,
        "software_version": software_version,
        "display_software_version": labels.get(software_version, ""),
        "display_brand_name": brand,
        "display_framework": display_framework,
        "data_type": data_type,
    }
