// Golden texts of the compression scripts, typed out by hand: the preview, the run scripts and
// their terminal texts.

import { describe, expect, it } from 'vitest';
import { InvalidFormError } from '../frame/scriptText';
import {
  applyCompressPreset,
  type CompressForm,
  compressFormDefaults,
  type RatioEntry,
} from './form';
import { compressScript } from './script';

const form = applyCompressPreset(
  compressFormDefaults({ username: 'user@example.com', password: 'secret' }),
  {
    task: 'compress',
    target_model_path: '/ws/proj/Trained models/m1/best.pt',
    inputShape: { batch: 1, channel: 3, dimension: [224, 224] },
  },
);

const entries = (...ratios: string[]): RatioEntry[] => ratios.map((ratio) => ({ ratio }));

const l2Example: CompressForm = { ...form, l2Ratio: entries('0.50') };

const l2Preview = `
from halyard import Halyard
from halyard.enums import CompressionMethod, RecommendationMethod

halyard = Halyard(email="user@example.com", password="secret")

datas = [
  {
    "method": CompressionMethod.PR_L2,
    "ratio": 0.5,
    "output_dir": "/ws/proj/Compressed models/m1_PR_L2_0.50"
  }
]

compressor = halyard.compressor_v2()

for data in datas:
    compression_result = compressor.recommendation_compression(
        compression_method=data["method"],
        recommendation_method=RecommendationMethod.SLAMP,
        recommendation_ratio=data["ratio"],
        input_model_path="/ws/proj/Trained models/m1/best.pt",
        output_dir=data["output_dir"],
        input_shapes=[{"batch":1,"channel":3,"dimension":[224,224]}],
    )
`;

const l2Run = `
from halyard import Halyard
from halyard.enums import CompressionMethod, RecommendationMethod

halyard = Halyard(email="user@example.com", password="secret")

compressor = halyard.compressor_v2()

compression_result = compressor.recommendation_compression(
    compression_method=CompressionMethod.PR_L2,
    recommendation_method=RecommendationMethod.SLAMP,
    recommendation_ratio=0.5,
    input_model_path="/ws/proj/Trained models/m1/best.pt",
    output_dir="/ws/proj/Compressed models/m1_PR_L2_0.50",
    input_shapes=[{"batch":1,"channel":3,"dimension":[224,224]}],
)
`;

const l2Typed = `python - <<'EOF'

from halyard import Halyard
from halyard.enums import CompressionMethod, RecommendationMethod

halyard = Halyard(email="user@example.com", password="secret")

compressor = halyard.compressor_v2()

compression_result = compressor.recommendation_compression(
    compression_method=CompressionMethod.PR_L2,
    recommendation_method=RecommendationMethod.SLAMP,
    recommendation_ratio=0.5,
    input_model_path="/ws/proj/Trained models/m1/best.pt",
    output_dir="/ws/proj/Compressed models/m1_PR_L2_0.50",
    input_shapes=[{"batch":1,"channel":3,"dimension":[224,224]}],
)

EOF
`;

/** The run script for one method, ratio and folder suffix, typed out by hand. */
function runScriptText(
  method: string,
  recommendation: string,
  ratio: string,
  suffix: string,
): string {
  return `
from halyard import Halyard
from halyard.enums import CompressionMethod, RecommendationMethod

halyard = Halyard(email="user@example.com", password="secret")

compressor = halyard.compressor_v2()

compression_result = compressor.recommendation_compression(
    compression_method=CompressionMethod.${method},
    recommendation_method=RecommendationMethod.${recommendation},
    recommendation_ratio=${ratio},
    input_model_path="/ws/proj/Trained models/m1/best.pt",
    output_dir="/ws/proj/Compressed models/m1_${suffix}",
    input_shapes=[{"batch":1,"channel":3,"dimension":[224,224]}],
)
`;
}

const threeRunsPreview = `
from halyard import Halyard
from halyard.enums import CompressionMethod, RecommendationMethod

halyard = Halyard(email="user@example.com", password="secret")

datas = [
  {
    "method": CompressionMethod.PR_GM,
    "ratio": 0.3,
    "output_dir": "/ws/proj/Compressed models/m1_PR_GM_0.3"
  },
  {
    "method": CompressionMethod.PR_GM,
    "ratio": 0.5,
    "output_dir": "/ws/proj/Compressed models/m1_PR_GM_0.5"
  },
  {
    "method": CompressionMethod.PR_L2,
    "ratio": 0.5,
    "output_dir": "/ws/proj/Compressed models/m1_PR_L2_0.5"
  }
]

compressor = halyard.compressor_v2()

for data in datas:
    compression_result = compressor.recommendation_compression(
        compression_method=data["method"],
        recommendation_method=RecommendationMethod.SLAMP,
        recommendation_ratio=data["ratio"],
        input_model_path="/ws/proj/Trained models/m1/best.pt",
        output_dir=data["output_dir"],
        input_shapes=[{"batch":1,"channel":3,"dimension":[224,224]}],
    )
`;

const decompositionPreview = `
from halyard import Halyard
from halyard.enums import CompressionMethod, RecommendationMethod

halyard = Halyard(email="user@example.com", password="secret")

datas = [
  {
    "method": CompressionMethod.FD_SVD,
    "ratio": -1,
    "output_dir": "/ws/proj/Compressed models/m1_FD_SVD_-1"
  },
  {
    "method": CompressionMethod.FD_TK,
    "ratio": 1,
    "output_dir": "/ws/proj/Compressed models/m1_FD_TK_1"
  }
]

compressor = halyard.compressor_v2()

for data in datas:
    compression_result = compressor.recommendation_compression(
        compression_method=data["method"],
        recommendation_method=RecommendationMethod.VBMF,
        recommendation_ratio=data["ratio"],
        input_model_path="/ws/proj/Trained models/m1/best.pt",
        output_dir=data["output_dir"],
        input_shapes=[{"batch":1,"channel":3,"dimension":[224,224]}],
    )
`;

const emptyPreview = `
from halyard import Halyard
from halyard.enums import CompressionMethod, RecommendationMethod

halyard = Halyard(email="user@example.com", password="********")

datas = []

compressor = halyard.compressor_v2()

for data in datas:
    compression_result = compressor.recommendation_compression(
        compression_method=data["method"],
        recommendation_method=RecommendationMethod.SLAMP,
        recommendation_ratio=data["ratio"],
        input_model_path="/ws/proj/Trained models/m1/best.pt",
        output_dir=data["output_dir"],
        input_shapes=[{"batch":1,"channel":3,"dimension":[224,224]}],
    )
`;

const runTexts = (value: CompressForm) => compressScript.terminalTexts(value).map((r) => r.text);
const runScripts = (value: CompressForm) =>
  compressScript.terminalTexts(value).map(({ run }) => compressScript.runScript(value, run));

describe('compression scripts', () => {
  it('preview the L2 "0.50" example with the multi-line datas list', () => {
    expect(compressScript.script(l2Example)).toBe(l2Preview);
  });

  it('run the L2 "0.50" example with one run script, typed as a here-document', () => {
    expect(runScripts(l2Example)).toEqual([l2Run]);
    expect(runTexts(l2Example)).toEqual([l2Typed]);
  });

  it('mask the password in the example code only', () => {
    expect(compressScript.exampleCode(l2Example)).toBe(
      l2Preview.replace('password="secret"', 'password="********"'),
    );
    expect(runTexts(l2Example)[0]).toContain('password="secret"');
  });

  it('give GM "0.3", "0.5" and L2 "0.5" three runs in that order, three folders', () => {
    const three = { ...form, gmRatio: entries('0.3', '0.5'), l2Ratio: entries('0.5') };
    expect(compressScript.script(three)).toBe(threeRunsPreview);
    expect(runScripts(three)).toEqual([
      runScriptText('PR_GM', 'SLAMP', '0.3', 'PR_GM_0.3'),
      runScriptText('PR_GM', 'SLAMP', '0.5', 'PR_GM_0.5'),
      runScriptText('PR_L2', 'SLAMP', '0.5', 'PR_L2_0.5'),
    ]);
  });

  it('skip an empty entry between two filled ones', () => {
    const gap = { ...form, gmRatio: entries('0.3', '', '0.5'), l2Ratio: entries('0.5') };
    expect(compressScript.script(gap)).toBe(threeRunsPreview);
    expect(runScripts(gap)).toHaveLength(3);
  });

  it('take ".5" as the ratio 0.5 with the folder suffix "_.5"', () => {
    const half = { ...form, gmRatio: entries('.5') };
    expect(runScripts(half)).toEqual([runScriptText('PR_GM', 'SLAMP', '0.5', 'PR_GM_.5')]);
    expect(compressScript.script(half)).toContain(
      `  {
    "method": CompressionMethod.PR_GM,
    "ratio": 0.5,
    "output_dir": "/ws/proj/Compressed models/m1_PR_GM_.5"
  }`,
    );
  });

  it('give "-1" and "1" for decomposition the recommendation VBMF', () => {
    const decomposition: CompressForm = {
      ...form,
      method: 'FD',
      svdRatio: entries('-1'),
      tkRatio: entries('1'),
    };
    expect(compressScript.script(decomposition)).toBe(decompositionPreview);
    expect(runScripts(decomposition)).toEqual([
      runScriptText('FD_SVD', 'VBMF', '-1', 'FD_SVD_-1'),
      runScriptText('FD_TK', 'VBMF', '1', 'FD_TK_1'),
    ]);
  });

  it('write "datas = []" while no ratio is typed, and refuse a terminal text', () => {
    expect(compressScript.exampleCode(form)).toBe(emptyPreview);
    expect(() => compressScript.terminalTexts(form)).toThrow(InvalidFormError);
  });

  it('send each distinct output folder once (deviation: the same ratio twice raced)', () => {
    const twice = { ...form, gmRatio: entries('0.5', '0.5', '0.50') };
    expect(runScripts(twice)).toEqual([
      runScriptText('PR_GM', 'SLAMP', '0.5', 'PR_GM_0.5'),
      runScriptText('PR_GM', 'SLAMP', '0.5', 'PR_GM_0.50'),
    ]);
    expect(compressScript.script(twice).match(/"output_dir": /g)).toHaveLength(2);
  });
});
