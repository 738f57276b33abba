import { describe, expect, it } from 'vitest';
import { storedPort } from '../connection';
import { serverHostFormSchema } from './serverHostForm';

function messages(form: { ip: string; port: string }) {
  const result = serverHostFormSchema.safeParse(form);
  const first = (field: string) =>
    result.success
      ? undefined
      : result.error.issues.find((issue) => issue.path[0] === field)?.message;
  return { ip: first('ip'), port: first('port') };
}

describe('server host form', () => {
  it.each([
    ['http://127.0.0.1', undefined],
    ['https://gpu.example.com', undefined],
    ['', 'IP address is required'],
    ['192.168.0.10', 'IP address is invalid (http:// or https://)'],
    ['gpu.example.com', 'IP address is invalid (http:// or https://)'],
    ['//gpu.example.com', 'IP address is invalid (http:// or https://)'],
  ])('address %j: %s', (ip, message) => {
    expect(messages({ ip, port: '8888' }).ip).toBe(message);
  });

  it.each([
    ['8888', undefined],
    ['0', undefined],
    ['', 'Port is required'],
    ['88a', 'Numeric value only'],
    ['eighty', 'Numeric value only'],
    [' 8888', 'Numeric value only'],
    ['-1', 'Numeric value only'],
    ['8.8', 'Numeric value only'],
  ])('port %j: %s', (port, message) => {
    expect(messages({ ip: 'http://127.0.0.1', port }).port).toBe(message);
  });

  it.each([
    ['8888', '8888'],
    ['x', ''],
    ['', ''],
  ])('stores the port %j as %j', (port, stored) => {
    expect(storedPort(port)).toBe(stored);
  });
});
