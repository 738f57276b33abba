// The conversion form: framework, device and data types are chosen among what the model's
// `available_options` offer, and each checked data type becomes one conversion of the model's
// ONNX file into a folder under the model's "Converted" folder.

import { z } from 'zod/mini';
import { CONVERTED } from '../../shared/vocabulary';
import type { ChangeSelectedModel } from '../../shared/windowEvents';
import type { AvailableOption } from '../../workspace/resultRecords';
import type { Settings } from '../../workspace/settingsStore';
import type { ConvertPreset, ConvertPresetData } from './preset';

export const convertMessages = {
  /** Spelled as the product has always spelled it. */
  noDataType: 'chhose data type',
} as const;

/** The data type whose conversion takes a calibration dataset. */
export const CALIBRATED_DATA_TYPE = 'INT8';

const dataTypeEntry = z.object({ label: z.string(), value: z.boolean() });

export const convertFormSchema = z.object({
  username: z.string(),
  password: z.string(),
  inputModelPath: z.string(),
  targetFramework: z.string(),
  /** The chosen device item's value: {"device": …} or {"device": …, "software_version": …}. */
  deviceInfo: z.string(),
  dataType: z.array(dataTypeEntry).check(
    z.refine((entries) => entries.some((entry) => entry.value), {
      message: convertMessages.noDataType,
    }),
  ),
  calibrationDatasetPath: z.string(),
});

export type ConvertForm = z.output<typeof convertFormSchema>;
export type DataTypeEntry = ConvertForm['dataType'][number];

export function convertFormDefaults(settings: Partial<Settings> | null): ConvertForm {
  return {
    username: settings?.username ?? '',
    password: settings?.password ?? '',
    inputModelPath: '',
    targetFramework: '',
    deviceInfo: '',
    dataType: [],
    calibrationDatasetPath: '',
  };
}

/** What the page keeps of the preset: the options and the device to preselect. */
export interface ConvertChoices {
  options: readonly AvailableOption[];
  presetData: ConvertPresetData | null;
}

export interface FrameworkChoice {
  value: string;
  label: string;
}

/** One button per framework entry, in the order of the options. */
export function frameworkChoices(options: readonly AvailableOption[]): FrameworkChoice[] {
  return options.flatMap((option) =>
    option.framework === undefined
      ? []
      : [{ value: option.framework, label: option.display_framework ?? option.framework }],
  );
}

/** The device as the form holds it; keys in this order and no spaces, so values compare as text. */
export function deviceInfoText(device: string, softwareVersion?: string | null): string {
  return JSON.stringify(
    softwareVersion === undefined || softwareVersion === null
      ? { device }
      : { device, software_version: softwareVersion },
  );
}

/** The device and version a `deviceInfo` text names; null for empty or unreadable text. */
export function readDeviceInfo(
  deviceInfo: string,
): { device: string; softwareVersion: string | null } | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(deviceInfo);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const { device, software_version: version } = parsed as Record<string, unknown>;
  if (typeof device !== 'string') return null;
  return { device, softwareVersion: typeof version === 'string' ? version : null };
}

export interface DeviceItem {
  value: string;
  label: string;
}

function devicesOf(options: readonly AvailableOption[], framework: string) {
  return options.find((option) => option.framework === framework)?.devices ?? [];
}

/**
 * The drop-down's items for `framework`: one per software version of a device that has versions
 * ("Jetson AGX Orin JetPack 6.0"), one for a device without.
 */
export function deviceItems(options: readonly AvailableOption[], framework: string): DeviceItem[] {
  return devicesOf(options, framework).flatMap((device) => {
    if (device.device_name === undefined) return [];
    const name = device.device_name;
    const label = device.display_device_name ?? name;
    const versions = device.software_versions ?? [];
    if (versions.length === 0) return [{ value: deviceInfoText(name), label }];
    return versions.map((version) => ({
      value: deviceInfoText(name, version.software_version),
      label:
        version.display_software_versions === undefined
          ? label
          : `${label} ${version.display_software_versions}`,
    }));
  });
}

/** Every data type of the chosen device, all checked; none when the framework lacks it. */
export function dataTypesFor(
  options: readonly AvailableOption[],
  framework: string,
  deviceInfo: string,
): DataTypeEntry[] {
  const chosen = readDeviceInfo(deviceInfo);
  const device = devicesOf(options, framework).find(
    (entry) => chosen !== null && entry.device_name === chosen.device,
  );
  return (device?.data_types ?? []).map((label) => ({ label, value: true }));
}

/** Step 3 of the derived choices: the data types follow the device. */
export function chooseDevice(
  form: ConvertForm,
  choices: ConvertChoices,
  deviceInfo: string,
): ConvertForm {
  return {
    ...form,
    deviceInfo,
    dataType: dataTypesFor(choices.options, form.targetFramework, deviceInfo),
  };
}

/**
 * Steps 2 and 3: a framework's device items select the preset's device when there is one (so
 * every framework change selects it again), else the first item; with no items the device stays.
 */
export function chooseFramework(
  form: ConvertForm,
  choices: ConvertChoices,
  framework: string,
): ConvertForm {
  const withFramework = { ...form, targetFramework: framework };
  const items = deviceItems(choices.options, framework);
  let deviceInfo = form.deviceInfo;
  if (items.length > 0) {
    const preset = choices.presetData;
    deviceInfo =
      preset === null
        ? items[0].value
        : deviceInfoText(preset.device_name, preset.software_version);
  }
  return chooseDevice(withFramework, choices, deviceInfo);
}

/**
 * The form for `preset`: `defaults` with its model file, then the framework (the convert
 * preset's, else the first), its device and that device's data types.
 */
export function applyConvertPreset(
  defaults: ConvertForm,
  preset: ConvertPreset,
): { form: ConvertForm; choices: ConvertChoices } {
  const choices: ConvertChoices = {
    options: preset.availableOptions ?? [],
    presetData: preset.presetData,
  };
  const form = { ...defaults, inputModelPath: preset.target_model_path ?? defaults.inputModelPath };
  const frameworks = frameworkChoices(choices.options);
  if (frameworks.length === 0) return { form, choices };
  const framework =
    form.targetFramework === '' && choices.presetData?.target_framework !== undefined
      ? choices.presetData.target_framework
      : frameworks[0].value;
  return { form: chooseFramework(form, choices, framework), choices };
}

/** The data types checked now, in list order. */
export function checkedDataTypes(form: Pick<ConvertForm, 'dataType'>): string[] {
  return form.dataType.filter((entry) => entry.value).map((entry) => entry.label);
}

/** One conversion of the script, for a checked data type. */
export interface Conversion {
  targetDevice: string;
  dataType: string;
  outputDir: string;
  softwareVersion: string | null;
}

/**
 * The conversions of the form, one per checked data type, each into "Converted" of the model
 * folder: "…/m1/Converted/m1_orin_6.0_FP16", with an empty version part for a device without
 * versions ("m1_orin__FP16"). None while no device is chosen.
 */
export function conversions(form: ConvertForm): Conversion[] {
  const chosen = readDeviceInfo(form.deviceInfo);
  if (chosen === null) return [];
  const [, root = '', project = '', kind = '', modelFolder = ''] = form.inputModelPath.split('/');
  const folder = `/${[root, project, kind, modelFolder].join('/')}/${CONVERTED}`;
  return checkedDataTypes(form).map((dataType) => ({
    targetDevice: chosen.device,
    dataType,
    outputDir: `${folder}/${modelFolder}_${chosen.device}_${chosen.softwareVersion ?? ''}_${dataType}`,
    softwareVersion: chosen.softwareVersion,
  }));
}

/** The model the main window selects afterwards: the source model, its conversions opened. */
export function convertSelection(form: Pick<ConvertForm, 'inputModelPath'>): ChangeSelectedModel {
  return { path: form.inputModelPath.split('/').slice(2, 5).join('/'), task: 'convert' };
}

/** Whether the calibration field shows: only while "INT8" is checked. */
export function wantsCalibration(form: Pick<ConvertForm, 'dataType'>): boolean {
  return checkedDataTypes(form).includes(CALIBRATED_DATA_TYPE);
}

/** The disabled input-shape fields: batch, channel and the dimension's numbers joined by commas. */
export function inputShapeTexts(shape: ConvertPreset['inputShape']): {
  batch: string;
  channel: string;
  inputSize: string;
} {
  const text = (value: unknown) => (typeof value === 'number' ? String(value) : '');
  return {
    batch: text(shape?.batch),
    channel: text(shape?.channel),
    inputSize: (shape?.dimension ?? []).join(','),
  };
}
