// The compression scripts: the preview with every run in its `datas` list, and one run script per
// compression run, each typed into a terminal of its own.

import {
  compactPythonData,
  type DataValue,
  InvalidFormError,
  jsonNumber,
  pythonDataList,
  pythonName,
  pythonString,
  renderScript,
  scriptTemplate,
  terminalText,
  withMaskedPassword,
} from '../frame/scriptText';
import {
  type CompressForm,
  compressFormSchema,
  type CompressionRun,
  compressionRuns,
  type FormInputShape,
  recommendationOf,
} from './form';

export const compressPreviewTemplate = scriptTemplate(
  [
    '',
    'from halyard import Halyard',
    'from halyard.enums import CompressionMethod, RecommendationMethod',
    '',
    'halyard = Halyard(email="«email»", password="«password»")',
    '',
    'datas = «runs»',
    '',
    'compressor = halyard.compressor_v2()',
    '',
    'for data in datas:',
    '    compression_result = compressor.recommendation_compression(',
    '        compression_method=data["method"],',
    '        recommendation_method=RecommendationMethod.«recommendation»,',
    '        recommendation_ratio=data["ratio"],',
    '        input_model_path="«modelPath»",',
    '        output_dir=data["output_dir"],',
    '        input_shapes=«inputShapes»,',
    '    )',
  ] as const,
  { finalLineBreak: true },
);

export const compressRunTemplate = scriptTemplate(
  [
    '',
    'from halyard import Halyard',
    'from halyard.enums import CompressionMethod, RecommendationMethod',
    '',
    'halyard = Halyard(email="«email»", password="«password»")',
    '',
    'compressor = halyard.compressor_v2()',
    '',
    'compression_result = compressor.recommendation_compression(',
    '    compression_method=«method»,',
    '    recommendation_method=RecommendationMethod.«recommendation»,',
    '    recommendation_ratio=«ratio»,',
    '    input_model_path="«modelPath»",',
    '    output_dir=«outputDir»,',
    '    input_shapes=«inputShapes»,',
    ')',
  ] as const,
  { finalLineBreak: true },
);

const methodMember = (run: CompressionRun) => pythonName(`CompressionMethod.${run.method}`);

/** The input shapes as compact JSON, each with "batch", "channel" and "dimension" in order. */
function inputShapes(shapes: readonly FormInputShape[]) {
  return compactPythonData(
    shapes.map(({ batch, channel, dimension }) => {
      const shape: Record<string, DataValue> = {};
      if (batch !== undefined) shape.batch = batch;
      if (channel !== undefined) shape.channel = channel;
      if (dimension !== undefined) shape.dimension = dimension;
      return shape;
    }),
  );
}

function sharedValues(form: CompressForm) {
  return {
    email: form.username,
    password: form.password,
    recommendation: pythonName(recommendationOf[form.method]),
    modelPath: form.inputModelPath,
    inputShapes: inputShapes(form.inputShape),
  };
}

/** The preview script: all runs of the form in one `datas` list. */
function previewScript(form: CompressForm): string {
  return renderScript(compressPreviewTemplate, {
    ...sharedValues(form),
    runs: pythonDataList(
      compressionRuns(form).map((run) => [
        ['method', methodMember(run)],
        ['ratio', run.ratio],
        ['output_dir', run.outputDir],
      ]),
    ),
  });
}

/** The script of one run. */
function runScript(form: CompressForm, run: CompressionRun): string {
  return renderScript(compressRunTemplate, {
    ...sharedValues(form),
    method: methodMember(run),
    ratio: jsonNumber(run.ratio),
    outputDir: pythonString(run.outputDir),
  });
}

/** One run of a Run: its terminal text and the run it starts. */
export interface CompressionTerminalRun {
  run: CompressionRun;
  text: string;
}

export const compressScript = {
  /** The preview script. */
  script: previewScript,
  /** The preview script with the password masked: the code view's text. */
  exampleCode: (form: CompressForm) => previewScript(withMaskedPassword(form)),
  /** The script of one run. */
  runScript,
  /** One here-document per run, for a valid form only (`InvalidFormError` otherwise). */
  terminalTexts: (form: CompressForm): CompressionTerminalRun[] => {
    const checked = compressFormSchema.safeParse(form);
    if (!checked.success) throw new InvalidFormError(checked.error.message);
    return compressionRuns(form).map((run) => ({ run, text: terminalText(runScript(form, run)) }));
  },
};
