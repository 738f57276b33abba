// The choices of the benchmark device dialog: every device and software version the selected
// model can be converted for.

import type { ConvertPresetData } from '../../tasks/convert/preset';
import type { AvailableOption } from '../../workspace/resultRecords';

export interface DeviceOption {
  label: string;
  value: ConvertPresetData;
}

/**
 * One option per framework, device and software version, in file order, labelled with the
 * device's name and the version. A device that lists no software version (a CPU, a phone) is
 * still a target: it offers one option without a version. A device without a name cannot be
 * converted for, so it offers none.
 */
export function benchmarkDeviceOptions(available: AvailableOption[] | undefined): DeviceOption[] {
  return (available ?? []).flatMap((option) =>
    (option.devices ?? []).flatMap((device) => {
      const deviceName = device.device_name;
      if (deviceName === undefined) return [];
      const versions = device.software_versions ?? [];
      const choices = versions.length > 0 ? versions.map((v) => v.software_version) : [null];
      return choices.map((version) => ({
        label: `${device.display_device_name ?? deviceName} ${version ?? ''}`.trim(),
        value: {
          device_name: deviceName,
          software_version: version,
          target_framework: option.framework ?? '',
        },
      }));
    }),
  );
}
