import type { ErrorTexts } from '../shared/widgets/ErrorDialog';
import type { ErrorDetail } from './resultRecords';

/** The error dialog's texts from a task's error record, each empty where the record has none. */
export function errorTexts(detail: ErrorDetail | undefined): ErrorTexts {
  return {
    errorTitle: detail?.name ?? '',
    errorSubTitle: detail?.message ?? '',
    errorDetail: detail?.data?.error_log ?? '',
  };
}
