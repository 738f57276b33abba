import TextField, { type TextFieldProps } from '@mui/material/TextField';
import { type Control, Controller, type FieldPath, type FieldValues } from 'react-hook-form';
import { acceptNumberEdit } from '../trainingForm';

/**
 * A text field for a number, bound to its form: an edit that would leave anything but digits and
 * one "." is refused and the field keeps its last accepted text.
 */
export function NumberField<T extends FieldValues>({
  name,
  control,
  ...textFieldProps
}: Omit<TextFieldProps, 'name' | 'value' | 'onChange' | 'error' | 'helperText'> & {
  name: FieldPath<T>;
  control: Control<T>;
}) {
  return (
    <Controller
      name={name}
      control={control}
      render={({ field: { ref, value, onChange, ...field }, fieldState }) => (
        <TextField
          fullWidth
          {...textFieldProps}
          {...field}
          inputRef={ref}
          value={value}
          onChange={(event) => onChange(acceptNumberEdit(String(value), event.target.value))}
          error={fieldState.invalid}
          helperText={fieldState.error?.message}
        />
      )}
    />
  );
}
