import Box from '@mui/material/Box';
import IconButton from '@mui/material/IconButton';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import TextField from '@mui/material/TextField';
import { Tooltip } from '../../shared/widgets/Tooltip';
import Typography from '@mui/material/Typography';
import { GuideIcon } from '../../shared/widgets/icons';
import { ExampleCodeView } from '../exampleCode/ExampleCodeView';
import { openDocumentationPage } from '../frame/documentation';
import { FieldSection } from '../frame/fields/FieldSection';
import { TaskFrame } from '../frame/TaskFrame';
import { useTaskPage } from '../frame/useTaskPage';
import { compressTask } from './definition';
import {
  acceptRatioEdit,
  COMPRESSION_FAMILIES,
  type CompressionFamily,
  compressFormSchema,
  familyLabels,
  inputShapeProblem,
  type RatioField,
  ratioLists,
  RATIO_FIELDS,
  switchFamily,
  targetModelText,
} from './form';
import { RatioListField } from './RatioListField';

/** Below the documentation site: how the methods and ratios work. */
const COMPRESSION_GUIDE_PAGE = 'guides/compression';

/** "/main/examplecode/compress": compression runs of a trained model, one per ratio typed. */
export function CompressPage() {
  const page = useTaskPage(compressTask);
  const { form } = page;
  const { getValues, setValue, trigger, clearErrors, formState } = page.methods;
  const runEnabled = compressFormSchema.safeParse(form).success;

  const editRatio = (field: RatioField, index: number, edited: string) => {
    const entries = getValues(field);
    const text = acceptRatioEdit(entries[index].ratio, edited);
    if (text === entries[index].ratio) return;
    setValue(
      field,
      entries.map((entry, at) => (at === index ? { ratio: text } : entry)),
      { shouldDirty: true },
    );
    // The record rule spans the lists, so every accepted edit checks the whole record.
    void trigger();
  };

  const addRatio = (field: RatioField) => {
    setValue(field, [...getValues(field), { ratio: '' }], { shouldDirty: true });
  };

  const chooseFamily = (family: CompressionFamily) => {
    if (family === getValues('method')) return;
    const next = switchFamily(getValues(), family);
    setValue('method', next.method, { shouldDirty: true });
    for (const field of RATIO_FIELDS) setValue(field, next[field], { shouldDirty: true });
    clearErrors(['method', ...RATIO_FIELDS]);
  };

  const requiredMessage = formState.errors.method?.message;
  const shapeProblems = form.inputShape.flatMap((shape) => inputShapeProblem(shape) ?? []);

  return (
    <TaskFrame {...page.frame} runEnabled={runEnabled}>
      <FieldSection title="Target model directory">
        <TextField
          fullWidth
          disabled
          value={targetModelText(form.inputModelPath)}
          slotProps={{ htmlInput: { 'aria-label': 'Target model directory' } }}
        />
        {shapeProblems.map((problem) => (
          <Typography
            key={problem}
            variant="caption"
            component="p"
            role="alert"
            sx={{ color: 'error.main', mt: 0.5 }}
          >
            {problem}
          </Typography>
        ))}
      </FieldSection>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.5, mb: 1 }}>
        <Typography variant="subtitle1" component="h2" sx={{ fontWeight: 600 }}>
          Experiment settings
        </Typography>
        <Tooltip title="Guide">
          <IconButton
            size="small"
            aria-label="Guide"
            onClick={() => openDocumentationPage(COMPRESSION_GUIDE_PAGE)}
          >
            <GuideIcon fontSize="small" />
          </IconButton>
        </Tooltip>
      </Box>
      <Tabs
        value={form.method}
        variant="fullWidth"
        onChange={(_event, family: CompressionFamily) => chooseFamily(family)}
        sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}
      >
        {COMPRESSION_FAMILIES.map((family) => (
          <Tab key={family} value={family} label={familyLabels[family]} />
        ))}
      </Tabs>
      <Box role="tabpanel" aria-label={familyLabels[form.method]}>
        {ratioLists[form.method].map((list) => (
          <RatioListField
            key={list.field}
            list={list}
            entries={form[list.field]}
            listMessage={requiredMessage}
            entryMessage={(index) => formState.errors[list.field]?.[index]?.ratio?.message}
            onEdit={(index, text) => editRatio(list.field, index, text)}
            onAdd={() => addRatio(list.field)}
          />
        ))}
      </Box>
      <ExampleCodeView code={page.exampleCode} />
    </TaskFrame>
  );
}
