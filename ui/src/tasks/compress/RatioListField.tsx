import Box from '@mui/material/Box';
import IconButton from '@mui/material/IconButton';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { AddIcon } from '../../shared/widgets/icons';
import { MAX_RATIO_ENTRIES, type RatioEntry, type RatioList, repeatedRatioNotes } from './form';

/**
 * One method's ratios: its label, the record's message when there is one, a field per entry
 * (a third of the width each, wrapping) with the entry's message below it, the "+" button, and a
 * note for each ratio typed twice, whose second run the page leaves out.
 */
export function RatioListField({
  list,
  entries,
  listMessage,
  entryMessage,
  onEdit,
  onAdd,
}: {
  list: RatioList;
  entries: readonly RatioEntry[];
  /** The record's message ("Required"), shown under the label. */
  listMessage: string | undefined;
  entryMessage: (index: number) => string | undefined;
  /** An edit of entry `index`; the page decides whether the field takes it. */
  onEdit: (index: number, text: string) => void;
  onAdd: () => void;
}) {
  const notes = repeatedRatioNotes(entries);
  return (
    <Box
      component="section"
      role="group"
      aria-label={list.label}
      data-testid={`ratio-list-${list.method}`}
      sx={{ mb: 3 }}
    >
      <Typography variant="subtitle2" component="h3" sx={{ fontWeight: 600 }}>
        {list.label}
      </Typography>
      {listMessage !== undefined && (
        <Typography variant="caption" role="alert" sx={{ color: 'error.main' }}>
          {listMessage}
        </Typography>
      )}
      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'flex-start', gap: 2, mt: 1 }}>
        {entries.map((entry, index) => {
          const message = entryMessage(index);
          return (
            <TextField
              // Entries are only ever appended, so the index is the entry's identity.
              key={index}
              value={entry.ratio}
              placeholder={list.placeholder}
              onChange={(event) => onEdit(index, event.target.value)}
              error={message !== undefined}
              helperText={message}
              slotProps={{
                htmlInput: {
                  'aria-label': `${list.label} ratio ${index + 1}`,
                  inputMode: 'decimal',
                },
              }}
              sx={{ width: 'calc((100% - 96px) / 3)' }}
            />
          );
        })}
        <IconButton
          aria-label={`Add a ${list.label} ratio`}
          onClick={onAdd}
          disabled={entries.length >= MAX_RATIO_ENTRIES}
          sx={{ mt: 1, border: 1, borderColor: 'divider' }}
        >
          <AddIcon />
        </IconButton>
      </Box>
      {notes.map((note) => (
        <Typography
          key={note}
          variant="caption"
          component="p"
          sx={{ color: 'warning.main', mt: 0.5 }}
        >
          {note}
        </Typography>
      ))}
    </Box>
  );
}
