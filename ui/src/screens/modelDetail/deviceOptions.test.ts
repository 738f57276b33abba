import { describe, expect, it } from 'vitest';
import { benchmarkDeviceOptions } from './deviceOptions';

describe('benchmarkDeviceOptions', () => {
  it('offers one option per device and software version, in file order', () => {
    const options = benchmarkDeviceOptions([
      {
        framework: 'tensorrt',
        devices: [
          {
            device_name: 'jetson-agx-orin',
            display_device_name: 'Jetson AGX Orin',
            software_versions: [{ software_version: '6.0' }, { software_version: '5.1.1' }],
          },
          { display_device_name: 'Nameless', software_versions: [{ software_version: '1' }] },
        ],
      },
      {
        framework: 'onnx',
        devices: [
          { device_name: 'x86-cpu', display_device_name: 'x86 CPU', software_versions: [] },
        ],
      },
    ]);
    expect(options).toEqual([
      {
        label: 'Jetson AGX Orin 6.0',
        value: {
          device_name: 'jetson-agx-orin',
          software_version: '6.0',
          target_framework: 'tensorrt',
        },
      },
      {
        label: 'Jetson AGX Orin 5.1.1',
        value: {
          device_name: 'jetson-agx-orin',
          software_version: '5.1.1',
          target_framework: 'tensorrt',
        },
      },
      {
        label: 'x86 CPU',
        value: { device_name: 'x86-cpu', software_version: null, target_framework: 'onnx' },
      },
    ]);
  });

  it('offers nothing without conversion targets', () => {
    expect(benchmarkDeviceOptions(undefined)).toEqual([]);
    expect(benchmarkDeviceOptions([{ framework: 'onnx' }])).toEqual([]);
  });
});
