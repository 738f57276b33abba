// The benchmarking script: the chosen converted model, measured on the device it was converted for.

import {
  pythonDataList,
  pythonNone,
  renderScript,
  scriptGenerator,
  scriptTemplate,
} from '../frame/scriptText';
import { type BenchmarkForm, benchmarkFormSchema, readOption } from './form';

export const benchmarkTemplate = scriptTemplate(
  [
    '',
    'from halyard import Halyard',
    'from halyard.enums import DeviceName, Framework, SoftwareVersion',
    '',
    'halyard = Halyard(email="«email»", password="«password»")',
    '',
    'benchmarker = halyard.benchmarker_v2()',
    '',
    'datas = «benchmarks»',
    '',
    'for data in datas:',
    '    benchmark_result = benchmarker.benchmark_model(',
    '        input_model_path=data["converted_model_path"],',
    '        target_device_name=data["target_device"],',
    '        target_software_version=data["software_version"],',
    '    )',
  ] as const,
  { finalLineBreak: true },
);

function benchmarkEntries(form: BenchmarkForm) {
  const option = readOption(form.deviceInfo);
  if (option === null) return pythonDataList([]);
  const version = option.software_version;
  return pythonDataList([
    [
      ['target_device', option.device_name],
      ['software_version', version === undefined || version === '' ? pythonNone : version],
      ['converted_model_path', option.converted_model_path],
    ],
  ]);
}

/**
 * `benchmarkScript.script(form)`: the plain script; `.exampleCode(form)`: the same with the
 * password masked; `.terminalText(form)`: the here-document to type, once an option is chosen.
 */
export const benchmarkScript = scriptGenerator(
  (form: BenchmarkForm) =>
    renderScript(benchmarkTemplate, {
      email: form.username,
      password: form.password,
      benchmarks: benchmarkEntries(form),
    }),
  benchmarkFormSchema,
);
