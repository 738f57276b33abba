// Golden texts of the benchmarking script, typed out by hand: an option without and with a
// software version, and its terminal text.

import { describe, expect, it } from 'vitest';
import { InvalidFormError } from '../frame/scriptText';
import { applyBenchmarkOptions, benchmarkFormDefaults } from './form';
import type { BenchmarkOption } from './preset';
import { benchmarkScript } from './script';

const defaults = benchmarkFormDefaults({ username: 'user@example.com', password: 'secret' });

const unversioned: BenchmarkOption = {
  device_name: 'orin',
  display_device_name: 'Orin',
  converted_model_path: '/ws/proj/Trained models/m1/Converted/m1_orin__FP16/model.trt',
  display_brand_name: 'NVIDIA',
  data_type: 'FP16',
};

const versioned: BenchmarkOption = {
  device_name: 'orin',
  display_device_name: 'Orin',
  software_version: '6.0',
  display_software_version: '6.0',
  converted_model_path:
    '/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/m1_PR_GM_0.5_orin_6.0_FP16/model.trt',
  display_brand_name: 'NVIDIA',
  data_type: 'FP16',
};

const unversionedScript = `
from halyard import Halyard
from halyard.enums import DeviceName, Framework, SoftwareVersion

halyard = Halyard(email="user@example.com", password="secret")

benchmarker = halyard.benchmarker_v2()

datas = [
  {
    "target_device": "orin",
    "software_version": None,
    "converted_model_path": "/ws/proj/Trained models/m1/Converted/m1_orin__FP16/model.trt"
  }
]

for data in datas:
    benchmark_result = benchmarker.benchmark_model(
        input_model_path=data["converted_model_path"],
        target_device_name=data["target_device"],
        target_software_version=data["software_version"],
    )
`;

const versionedTyped = `python - <<'EOF'

from halyard import Halyard
from halyard.enums import DeviceName, Framework, SoftwareVersion

halyard = Halyard(email="user@example.com", password="secret")

benchmarker = halyard.benchmarker_v2()

datas = [
  {
    "target_device": "orin",
    "software_version": "6.0",
    "converted_model_path": "/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/m1_PR_GM_0.5_orin_6.0_FP16/model.trt"
  }
]

for data in datas:
    benchmark_result = benchmarker.benchmark_model(
        input_model_path=data["converted_model_path"],
        target_device_name=data["target_device"],
        target_software_version=data["software_version"],
    )

EOF
`;

const noOptionScript = `
from halyard import Halyard
from halyard.enums import DeviceName, Framework, SoftwareVersion

halyard = Halyard(email="user@example.com", password="********")

benchmarker = halyard.benchmarker_v2()

datas = []

for data in datas:
    benchmark_result = benchmarker.benchmark_model(
        input_model_path=data["converted_model_path"],
        target_device_name=data["target_device"],
        target_software_version=data["software_version"],
    )
`;

describe('benchmarking script', () => {
  it('writes None bare for an option without a software version', () => {
    const form = applyBenchmarkOptions(defaults, [unversioned]);
    expect(benchmarkScript.script(form)).toBe(unversionedScript);
  });

  it('writes None for an empty software version too', () => {
    const form = applyBenchmarkOptions(defaults, [{ ...unversioned, software_version: '' }]);
    expect(benchmarkScript.script(form)).toBe(unversionedScript);
  });

  it('types an option with a software version as a here-document', () => {
    const form = applyBenchmarkOptions(defaults, [versioned, unversioned]);
    expect(benchmarkScript.terminalText(form)).toBe(versionedTyped);
  });

  it('masks the password in the example code', () => {
    const form = applyBenchmarkOptions(defaults, [unversioned]);
    expect(benchmarkScript.exampleCode(form)).toBe(
      unversionedScript.replace('password="secret"', 'password="********"'),
    );
  });

  it('has an empty list and no terminal text without an option (deviation: Run disabled)', () => {
    const form = applyBenchmarkOptions(defaults, []);
    expect(benchmarkScript.exampleCode(form)).toBe(noOptionScript);
    expect(() => benchmarkScript.terminalText(form)).toThrow(InvalidFormError);
  });
});
