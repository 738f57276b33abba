from enum import Enum


class _TextEnum(str, Enum):
    def __str__(self):
        return self.value


class Task(_TextEnum):
    OBJECT_DETECTION = "detection"
    IMAGE_CLASSIFICATION = "classification"
    SEMANTIC_SEGMENTATION = "segmentation"


class CompressionMethod(_TextEnum):
    PR_GM = "PR_GM"
    PR_L2 = "PR_L2"
    FD_SVD = "FD_SVD"
    FD_TK = "FD_TK"


class RecommendationMethod(_TextEnum):
    SLAMP = "slamp"
    VBMF = "vbmf"


class DataType(_TextEnum):
    FP32 = "FP32"
    FP16 = "FP16"
    INT8 = "INT8"


class Framework(_TextEnum):
    TENSORRT = "tensorrt"
    OPENVINO = "openvino"
    TENSORFLOW_LITE = "tensorflow_lite"
    ONNX = "onnx"


class DeviceName(_TextEnum):
    JETSON_AGX_ORIN = "jetson-agx-orin"
    JETSON_NANO = "jetson-nano"
    A100 = "a100"
    INTEL_XEON_W_2233 = "intel-xeon-w-2233"
    RASPBERRY_PI_4B = "raspberry-pi-4b"
    GALAXY_S23 = "galaxy-s23"
    X86_CPU = "x86-cpu"


class SoftwareVersion(_TextEnum):
    JETPACK_6_0 = "6.0"
    JETPACK_5_1_1 = "5.1.1"
    JETPACK_4_6 = "4.6"
    TENSORRT_8_6_1 = "8.6.1"


def text_of(value, enum_type, what):
    """The plain text of an enumeration member or of text naming one; refuses anything else."""
    if isinstance(value, enum_type):
        return value.value
    if isinstance(value, str):
        for member in enum_type:
            if value in (member.value, member.name):
                return member.value
    choices = ", ".join(m.name for m in enum_type)
    raise ValueError(f"{what} must be one of {choices}, not {value!r}")
