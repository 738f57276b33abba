import { describe, expect, it } from 'vitest';
import type { AvailableOption } from '../../workspace/resultRecords';
import { readTaskPreset } from '../taskTable';
import {
  applyConvertPreset,
  chooseDevice,
  chooseFramework,
  conversions,
  convertFormDefaults,
  convertFormSchema,
  convertSelection,
  deviceItems,
  frameworkChoices,
  inputShapeTexts,
  wantsCalibration,
} from './form';
import type { ConvertPreset, ConvertPresetData } from './preset';

const options: AvailableOption[] = [
  {
    framework: 'tensorrt',
    display_framework: 'TensorRT',
    devices: [
      {
        device_name: 'orin',
        display_device_name: 'Jetson AGX Orin',
        software_versions: [
          { software_version: '6.0', display_software_versions: 'JetPack 6.0' },
          { software_version: '5.1.1' },
        ],
        data_types: ['FP16', 'INT8'],
      },
      {
        device_name: 'a100',
        display_device_name: 'A100',
        software_versions: [{ software_version: '8.6.1', display_software_versions: 'TRT 8.6.1' }],
        data_types: ['FP32', 'FP16', 'INT8'],
      },
    ],
  },
  {
    framework: 'openvino',
    display_framework: 'OpenVINO',
    devices: [
      { device_name: 'xeon', display_device_name: 'Intel Xeon', data_types: ['FP32', 'FP16'] },
    ],
  },
  { framework: 'tflite', display_framework: 'TensorFlow Lite', devices: [] },
];

const defaults = convertFormDefaults({ username: 'u@x.io', password: 'pw', projectPath: 'p' });

/** The preset as the task window reads it from the event. */
function preset(presetData: ConvertPresetData | null, availableOptions = options): ConvertPreset {
  const read = readTaskPreset('convert', {
    task: 'convert',
    target_model_path: '/ws/proj/Trained models/m1/best.onnx',
    inputShape: { batch: 1, channel: 3, dimension: [640, 640] },
    availableOptions,
    presetData,
  } as never);
  if (read === undefined) throw new Error('preset refused');
  return read;
}

describe('conversion choices', () => {
  it('offer one button per framework and one item per device version', () => {
    expect(frameworkChoices(options)).toEqual([
      { value: 'tensorrt', label: 'TensorRT' },
      { value: 'openvino', label: 'OpenVINO' },
      { value: 'tflite', label: 'TensorFlow Lite' },
    ]);
    expect(deviceItems(options, 'tensorrt')).toEqual([
      { value: '{"device":"orin","software_version":"6.0"}', label: 'Jetson AGX Orin JetPack 6.0' },
      { value: '{"device":"orin","software_version":"5.1.1"}', label: 'Jetson AGX Orin' },
      { value: '{"device":"a100","software_version":"8.6.1"}', label: 'A100 TRT 8.6.1' },
    ]);
    expect(deviceItems(options, 'openvino')).toEqual([
      { value: '{"device":"xeon"}', label: 'Intel Xeon' },
    ]);
    expect(deviceItems(options, 'tflite')).toEqual([]);
  });

  it('open on the first framework, its first device and all of its data types', () => {
    const { form } = applyConvertPreset(defaults, preset(null));
    expect(form).toMatchObject({
      inputModelPath: '/ws/proj/Trained models/m1/best.onnx',
      targetFramework: 'tensorrt',
      deviceInfo: '{"device":"orin","software_version":"6.0"}',
      dataType: [
        { label: 'FP16', value: true },
        { label: 'INT8', value: true },
      ],
    });
  });

  it("open on the convert preset's framework and device", () => {
    const { form } = applyConvertPreset(
      defaults,
      preset({ target_framework: 'openvino', device_name: 'xeon', software_version: null }),
    );
    expect(form).toMatchObject({
      targetFramework: 'openvino',
      deviceInfo: '{"device":"xeon"}',
      dataType: [
        { label: 'FP32', value: true },
        { label: 'FP16', value: true },
      ],
    });
  });

  it('select the preset device again at every framework change', () => {
    const setup = applyConvertPreset(
      defaults,
      preset({ target_framework: 'tensorrt', device_name: 'a100', software_version: '8.6.1' }),
    );
    expect(setup.form.deviceInfo).toBe('{"device":"a100","software_version":"8.6.1"}');
    const openvino = chooseFramework(setup.form, setup.choices, 'openvino');
    expect(openvino.deviceInfo).toBe('{"device":"a100","software_version":"8.6.1"}');
    expect(openvino.dataType).toEqual([]);
    expect(chooseFramework(openvino, setup.choices, 'tensorrt').dataType).toHaveLength(3);
  });

  it('keep the device of a framework without devices, with no data type to check', () => {
    const setup = applyConvertPreset(defaults, preset(null));
    const tflite = chooseFramework(setup.form, setup.choices, 'tflite');
    expect(tflite.deviceInfo).toBe(setup.form.deviceInfo);
    expect(tflite.dataType).toEqual([]);
    expect(convertFormSchema.safeParse(tflite).success).toBe(false);
  });

  it('check every data type of a newly chosen device', () => {
    const setup = applyConvertPreset(defaults, preset(null));
    const unchecked = { ...setup.form, dataType: [{ label: 'FP16', value: false }] };
    expect(
      chooseDevice(unchecked, setup.choices, '{"device":"a100","software_version":"8.6.1"}')
        .dataType,
    ).toEqual([
      { label: 'FP32', value: true },
      { label: 'FP16', value: true },
      { label: 'INT8', value: true },
    ]);
  });

  it('leave everything empty without available options', () => {
    for (const availableOptions of [null, []]) {
      const { form } = applyConvertPreset(defaults, { ...preset(null), availableOptions });
      expect(form).toEqual({ ...defaults, inputModelPath: '/ws/proj/Trained models/m1/best.onnx' });
      expect(convertFormSchema.safeParse(form).success).toBe(false);
    }
  });
});

describe('conversion form', () => {
  const { form } = applyConvertPreset(defaults, preset(null));

  it('asks for a data type with its message, spelled as the product spells it', () => {
    const none = { ...form, dataType: form.dataType.map((e) => ({ ...e, value: false })) };
    const result = convertFormSchema.safeParse(none);
    expect(result.success ? [] : result.error.issues.map((i) => [i.path, i.message])).toEqual([
      [['dataType'], 'chhose data type'],
    ]);
  });

  it('wants a calibration dataset only while INT8 is checked', () => {
    expect(wantsCalibration(form)).toBe(true);
    expect(wantsCalibration({ dataType: [{ label: 'INT8', value: false }] })).toBe(false);
  });

  it('selects the source model with its conversions opened', () => {
    expect(convertSelection(form)).toEqual({ path: 'proj/Trained models/m1', task: 'convert' });
    expect(conversions(form).map((c) => c.outputDir)).toEqual([
      '/ws/proj/Trained models/m1/Converted/m1_orin_6.0_FP16',
      '/ws/proj/Trained models/m1/Converted/m1_orin_6.0_INT8',
    ]);
  });

  it('shows the input shape in three fields', () => {
    expect(inputShapeTexts({ batch: 1, channel: 3, dimension: [640, 480] })).toEqual({
      batch: '1',
      channel: '3',
      inputSize: '640,480',
    });
    expect(inputShapeTexts(null)).toEqual({ batch: '', channel: '', inputSize: '' });
  });
});
