import { describe, expect, it } from 'vitest';
import type { FolderRecord } from '../../workspace/selection';
import { compressRows, flopsText, parametersText, sizeText } from './compressRows';

const input = '/ws/p/Trained models/m/best_fx.pt';

function compression(
  name: string,
  status: string,
  created: string,
  compressed?: { size?: number; flops?: number; number_of_parameters?: number },
  original = { size: 34.3, flops: 26_800_000_000, number_of_parameters: 8_970_000 },
): FolderRecord {
  return {
    name,
    path: `p/Compressed models/${name}`,
    created,
    status,
    input_model_path: input,
    results: { original_model: original, compressed_model: compressed },
    error_detail: status === 'error' ? { name: 'E', message: 'failed' } : undefined,
  };
}

describe('cell values', () => {
  it.each<[number | undefined, string, string]>([
    [1_499_999, '1', '1.5000'],
    [2_500_000, '3', '2.5000'],
    [500_000, '1', '0.5000'],
    [499_999, '0', '0.5000'],
    [123_456_789, '123', '123.4568'],
    [0, '-', '-'],
    [undefined, '-', '-'],
  ])('%s gives FLOPs %s and parameters %s', (value, flops, parameters) => {
    expect(flopsText(value)).toBe(flops);
    expect(parametersText(value)).toBe(parameters);
  });

  it.each<[number | undefined, string]>([
    [34.3, '34.3'],
    [4.49, '4.49'],
    [12, '12'],
    [0, '-'],
    [undefined, '-'],
  ])('size %s shows %s', (size, text) => {
    expect(sizeText(size)).toBe(text);
  });

  it('FLOPs of 1,499,999 show 1; parameters of 2,500,000 show 2.5000', () => {
    expect(flopsText(1_499_999)).toBe('1');
    expect(parametersText(2_500_000)).toBe('2.5000');
  });
});

describe('compressRows', () => {
  const older = compression('m_PR_GM_0.3', 'error', '2024-01-01T00:00:00Z');
  const newer = compression('m_PR_GM_0.5', 'completed', '2024-02-01T00:00:00Z', {
    size: 12.5,
    flops: 7_000_000_000,
    number_of_parameters: 3_000_000,
  });
  const running = compression('m_PR_L2_0.7', 'in_progress', '2024-03-01T00:00:00Z');

  it('puts "Original" first, then the compressions newest first', () => {
    const rows = compressRows([older, newer, running], 'p/Compressed models/m_PR_GM_0.5');
    expect(rows.map((row) => [row.name, row.status, row.action, row.selected])).toEqual([
      ['Original', undefined, null, false],
      ['m_PR_L2_0.7', 'in_progress', null, false],
      ['m_PR_GM_0.5', 'completed', 'retrain', true],
      ['m_PR_GM_0.3', 'error', 'errorLog', false],
    ]);
    expect(rows[0]).toMatchObject({
      path: 'p/Trained models/m',
      size: '34.3',
      flops: '26800',
      parameters: '8.9700',
    });
    expect(rows[2]).toMatchObject({ size: '12.5', flops: '7000', parameters: '3.0000' });
    expect(rows[2].record).toBe(newer);
    expect(rows[1]).toMatchObject({ size: '-', flops: '-', parameters: '-' });
  });

  it('takes "Original" from the first completed record', () => {
    const first = compression('a', 'error', '2024-01-01T00:00:00Z', undefined, {
      size: 1,
      flops: 1,
      number_of_parameters: 1,
    });
    expect(compressRows([first, newer], '')[0].size).toBe('34.3');
  });

  it('takes "Original" from the first record when none has completed', () => {
    const first = compression('a', 'in_progress', '2024-01-01T00:00:00Z', undefined, {
      size: 5,
      flops: 0,
      number_of_parameters: 2_500_000,
    });
    const rows = compressRows([first, running], '');
    expect(rows[0]).toMatchObject({ size: '5', flops: '-', parameters: '2.5000' });
  });

  it('the "Original" row is never selected, even on the source model', () => {
    expect(compressRows([newer], 'p/Trained models/m')[0].selected).toBe(false);
  });

  it('has no rows without compressions', () => {
    expect(compressRows([], '')).toEqual([]);
  });
});
