// Golden texts of the conversion script, typed out by hand: a device with software versions and
// one without, and its terminal text.

import { describe, expect, it } from 'vitest';
import type { AvailableOption } from '../../workspace/resultRecords';
import { InvalidFormError } from '../frame/scriptText';
import { applyConvertPreset, chooseDevice, convertFormDefaults, type ConvertForm } from './form';
import { convertScript } from './script';

const versioned: AvailableOption[] = [
  {
    framework: 'tensorrt',
    display_framework: 'TensorRT',
    devices: [
      {
        device_name: 'orin',
        display_device_name: 'Orin',
        software_versions: [
          { software_version: '5.0', display_software_versions: 'JetPack 5.0' },
          { software_version: '6.0', display_software_versions: 'JetPack 6.0' },
        ],
        data_types: ['FP16', 'INT8'],
      },
    ],
  },
];

const unversioned: AvailableOption[] = [
  {
    framework: 'tensorrt',
    display_framework: 'TensorRT',
    devices: [
      {
        device_name: 'orin',
        display_device_name: 'Orin',
        software_versions: [],
        data_types: ['FP16'],
      },
    ],
  },
];

const defaults = convertFormDefaults({ username: 'user@example.com', password: 'secret' });

function opened(targetModelPath: string, availableOptions: AvailableOption[]) {
  return applyConvertPreset(defaults, {
    task: 'convert',
    target_model_path: targetModelPath,
    inputShape: { batch: 1, channel: 3, dimension: [224, 224] },
    availableOptions,
    presetData: null,
  });
}

const compressed = opened('/ws/proj/Compressed models/m1_PR_GM_0.5/model.onnx', versioned);
const version6: ConvertForm = {
  ...chooseDevice(
    compressed.form,
    compressed.choices,
    '{"device":"orin","software_version":"6.0"}',
  ),
  calibrationDatasetPath: '/root/calibration/*.npy',
};

const versionedScript = `
from halyard import Halyard
from halyard.enums import DeviceName, Framework, DataType

halyard = Halyard(email="user@example.com", password="secret")

converter = halyard.converter_v2()

TARGET_FRAMEWORK = "tensorrt"

datas = [
  {
    "target_device": "orin",
    "data_type": DataType.FP16,
    "output_dir": "/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/m1_PR_GM_0.5_orin_6.0_FP16",
    "software_version": "6.0"
  },
  {
    "target_device": "orin",
    "data_type": DataType.INT8,
    "output_dir": "/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/m1_PR_GM_0.5_orin_6.0_INT8",
    "software_version": "6.0"
  }
]

for data in datas:
    conversion_result = converter.convert_model(
        input_model_path="/ws/proj/Compressed models/m1_PR_GM_0.5/model.onnx",
        output_dir=data["output_dir"],
        target_framework=TARGET_FRAMEWORK,
        target_device_name=data["target_device"],
        target_data_type=data["data_type"],
        target_software_version=data["software_version"]
    )
`;

const version5Datas = `datas = [
  {
    "target_device": "orin",
    "data_type": DataType.INT8,
    "output_dir": "/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/m1_PR_GM_0.5_orin_5.0_INT8",
    "software_version": "5.0"
  }
]`;

const trained = opened('/ws/proj/Trained models/m1/best.onnx', unversioned);

const unversionedScript = `
from halyard import Halyard
from halyard.enums import DeviceName, Framework, DataType

halyard = Halyard(email="user@example.com", password="secret")

converter = halyard.converter_v2()

TARGET_FRAMEWORK = "tensorrt"

datas = [
  {
    "target_device": "orin",
    "data_type": DataType.FP16,
    "output_dir": "/ws/proj/Trained models/m1/Converted/m1_orin__FP16",
    "software_version": None
  }
]

for data in datas:
    conversion_result = converter.convert_model(
        input_model_path="/ws/proj/Trained models/m1/best.onnx",
        output_dir=data["output_dir"],
        target_framework=TARGET_FRAMEWORK,
        target_device_name=data["target_device"],
        target_data_type=data["data_type"],
        target_software_version=data["software_version"]
    )
`;

const unversionedTyped = `python - <<'EOF'

from halyard import Halyard
from halyard.enums import DeviceName, Framework, DataType

halyard = Halyard(email="user@example.com", password="secret")

converter = halyard.converter_v2()

TARGET_FRAMEWORK = "tensorrt"

datas = [
  {
    "target_device": "orin",
    "data_type": DataType.FP16,
    "output_dir": "/ws/proj/Trained models/m1/Converted/m1_orin__FP16",
    "software_version": None
  }
]

for data in datas:
    conversion_result = converter.convert_model(
        input_model_path="/ws/proj/Trained models/m1/best.onnx",
        output_dir=data["output_dir"],
        target_framework=TARGET_FRAMEWORK,
        target_device_name=data["target_device"],
        target_data_type=data["data_type"],
        target_software_version=data["software_version"]
    )

EOF
`;

const noDeviceScript = `
from halyard import Halyard
from halyard.enums import DeviceName, Framework, DataType

halyard = Halyard(email="user@example.com", password="********")

converter = halyard.converter_v2()

TARGET_FRAMEWORK = ""

datas = []

for data in datas:
    conversion_result = converter.convert_model(
        input_model_path="",
        output_dir=data["output_dir"],
        target_framework=TARGET_FRAMEWORK,
        target_device_name=data["target_device"],
        target_data_type=data["data_type"],
        target_software_version=data["software_version"]
    )
`;

describe('conversion script', () => {
  it('converts every checked data type for the version "6.0", INT8 checked', () => {
    expect(version6.dataType).toEqual([
      { label: 'FP16', value: true },
      { label: 'INT8', value: true },
    ]);
    expect(convertScript.script(version6)).toBe(versionedScript);
  });

  it('leaves the calibration path out of the script', () => {
    expect(convertScript.script(version6)).not.toContain('calibration');
  });

  it('names the version "5.0" in the folder when that item is chosen, FP16 unchecked', () => {
    const version5 = chooseDevice(
      compressed.form,
      compressed.choices,
      '{"device":"orin","software_version":"5.0"}',
    );
    const int8Only = {
      ...version5,
      dataType: [
        { label: 'FP16', value: false },
        { label: 'INT8', value: true },
      ],
    };
    expect(convertScript.script(int8Only)).toContain(version5Datas);
  });

  it('writes None bare and an empty version part for a device without versions', () => {
    expect(trained.form.deviceInfo).toBe('{"device":"orin"}');
    expect(convertScript.script(trained.form)).toBe(unversionedScript);
    expect(convertScript.terminalText(trained.form)).toBe(unversionedTyped);
  });

  it('masks the password in the example code', () => {
    expect(convertScript.exampleCode(trained.form)).toBe(
      unversionedScript.replace('password="secret"', 'password="********"'),
    );
  });

  it('has an empty list and no terminal text while nothing can be converted', () => {
    expect(convertScript.exampleCode(defaults)).toBe(noDeviceScript);
    expect(() => convertScript.terminalText(defaults)).toThrow(InvalidFormError);
    const unchecked = { ...trained.form, dataType: [{ label: 'FP16', value: false }] };
    expect(() => convertScript.terminalText(unchecked)).toThrow('chhose data type');
  });
});
