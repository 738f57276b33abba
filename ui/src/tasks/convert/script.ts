// The conversion script: one `datas` entry per checked data type, converted one after the other
// by a single script in a single terminal.

import {
  pythonDataList,
  pythonName,
  pythonNone,
  renderScript,
  scriptGenerator,
  scriptTemplate,
} from '../frame/scriptText';
import { conversions, type ConvertForm, convertFormSchema } from './form';

export const convertTemplate = scriptTemplate(
  [
    '',
    'from halyard import Halyard',
    'from halyard.enums import DeviceName, Framework, DataType',
    '',
    'halyard = Halyard(email="«email»", password="«password»")',
    '',
    'converter = halyard.converter_v2()',
    '',
    'TARGET_FRAMEWORK = "«framework»"',
    '',
    'datas = «conversions»',
    '',
    'for data in datas:',
    '    conversion_result = converter.convert_model(',
    '        input_model_path="«modelPath»",',
    '        output_dir=data["output_dir"],',
    '        target_framework=TARGET_FRAMEWORK,',
    '        target_device_name=data["target_device"],',
    '        target_data_type=data["data_type"],',
    '        target_software_version=data["software_version"]',
    '    )',
  ] as const,
  { finalLineBreak: true },
);

/**
 * `convertScript.script(form)`: the plain script; `.exampleCode(form)`: the same with the
 * password masked; `.terminalText(form)`: the here-document to type, for a valid form only.
 */
export const convertScript = scriptGenerator(
  (form: ConvertForm) =>
    renderScript(convertTemplate, {
      email: form.username,
      password: form.password,
      framework: form.targetFramework,
      modelPath: form.inputModelPath,
      conversions: pythonDataList(
        conversions(form).map((conversion) => [
          ['target_device', conversion.targetDevice],
          ['data_type', pythonName(`DataType.${conversion.dataType}`)],
          ['output_dir', conversion.outputDir],
          ['software_version', conversion.softwareVersion ?? pythonNone],
        ]),
      ),
    }),
  convertFormSchema,
);
