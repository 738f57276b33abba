import TextField, { type TextFieldProps } from '@mui/material/TextField';
import { type Control, Controller, type FieldPath, type FieldValues } from 'react-hook-form';

type FormTextFieldProps<T extends FieldValues> = Omit<
  TextFieldProps,
  'name' | 'value' | 'onChange' | 'onBlur' | 'inputRef' | 'error' | 'helperText'
> & {
  name: FieldPath<T>;
  control: Control<T>;
  /** An error the form's rules cannot see, such as a failed connection: the field turns red. */
  failed?: boolean;
  /** Shown under the field while no rule fails. */
  note?: string;
  /** Runs before each edit reaches the form. */
  onEdit?: () => void;
};

/** A text field bound to a form: red with the first failing rule's message under it. */
export function FormTextField<T extends FieldValues>({
  name,
  control,
  failed = false,
  note,
  onEdit,
  ...textFieldProps
}: FormTextFieldProps<T>) {
  return (
    <Controller
      name={name}
      control={control}
      render={({ field: { ref, onChange, ...field }, fieldState }) => (
        <TextField
          fullWidth
          {...textFieldProps}
          {...field}
          inputRef={ref}
          onChange={(event) => {
            onEdit?.();
            onChange(event);
          }}
          error={failed || fieldState.invalid}
          helperText={fieldState.error?.message ?? note}
        />
      )}
    />
  );
}
