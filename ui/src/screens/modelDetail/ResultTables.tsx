import Box from '@mui/material/Box';
import type { ReactNode } from 'react';
import { StatusChip } from '../../shared/widgets/StatusChip';
import type { BenchmarkEntry, FolderRecord } from '../../workspace/selection';
import { DetailTable } from './DetailTable';
import { benchmarkTexts, conversionTexts } from './resultRows';

/** Tables of one kind of result, 48 pixels apart. */
function Tables({ children }: { children: ReactNode }) {
  return <Box sx={{ display: 'flex', flexDirection: 'column', gap: '48px' }}>{children}</Box>;
}

export function ConversionTables({
  convertInfo,
  onErrorLog,
  onDelete,
}: {
  convertInfo: FolderRecord[];
  onErrorLog: (record: FolderRecord) => void;
  onDelete: (record: FolderRecord) => void;
}) {
  return (
    <Tables>
      {convertInfo.map((record, index) => {
        const texts = conversionTexts(record);
        return (
          <DetailTable
            key={`${record.path}#${index}`}
            testId="conversion-table"
            rows={[
              {
                key: 'status',
                label: 'Status',
                content: (
                  <StatusChip
                    status={record.status}
                    onError={() => onErrorLog(record)}
                    onDelete={() => onDelete(record)}
                  />
                ),
              },
              { key: 'framework', label: 'Framework', content: texts.framework },
              { key: 'device', label: 'Target Device', content: texts.targetDevice },
              { key: 'dataType', label: 'Data Type', content: texts.dataType },
            ]}
          />
        );
      })}
    </Tables>
  );
}

export function BenchmarkTables({
  benchmarkInfo,
  onErrorLog,
  onDelete,
}: {
  benchmarkInfo: BenchmarkEntry[];
  onErrorLog: (entry: BenchmarkEntry) => void;
  onDelete: (entry: BenchmarkEntry) => void;
}) {
  return (
    <Tables>
      {benchmarkInfo.map((entry, index) => {
        const texts = benchmarkTexts(entry);
        return (
          <DetailTable
            key={`${entry.path}#${index}`}
            testId="benchmark-table"
            rows={[
              {
                key: 'status',
                label: 'Status',
                content: (
                  <StatusChip
                    status={entry.status}
                    onError={() => onErrorLog(entry)}
                    onDelete={() => onDelete(entry)}
                  />
                ),
              },
              { key: 'latency', label: 'Latency', content: texts.latency },
              { key: 'framework', label: 'Framework', content: texts.framework },
              { key: 'device', label: 'Target Device', content: texts.targetDevice },
              { key: 'dataType', label: 'Data Type', content: texts.dataType },
            ]}
          />
        );
      })}
    </Tables>
  );
}
