import { describe, expect, it } from 'vitest';
import { loginRequest, loginRequestBody, serviceMessageOf } from './accountClient';

describe('login request', () => {
  it.each([
    ['ada@example.com', 'secret', 'username=ada%40example.com&password=secret'],
    ['ada+ml@example.com', 'p+w', 'username=ada%2Bml%40example.com&password=p%2Bw'],
    ['ada@example.com', 'a b&c=d%', 'username=ada%40example.com&password=a+b%26c%3Dd%25'],
    ['ada@example.com', 'pässwort', 'username=ada%40example.com&password=p%C3%A4sswort'],
  ])('form-encodes %s / %s', (username, password, body) => {
    expect(loginRequestBody(username, password)).toBe(body);
  });

  it.each([
    ['https://account.example', 'https://account.example/api/v3/auth/login'],
    ['https://account.example/', 'https://account.example/api/v3/auth/login'],
    ['http://127.0.0.1:4100', 'http://127.0.0.1:4100/api/v3/auth/login'],
    ['https://example.com/gateway', 'https://example.com/gateway/api/v3/auth/login'],
  ])('posts below the gateway %s', (gateway, url) => {
    expect(loginRequest(gateway, 'a@b.cc', 'pw')).toEqual({
      method: 'POST',
      url,
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: 'username=a%40b.cc&password=pw',
    });
  });
});

describe('service message of a refusal', () => {
  it.each([
    ['{"message":"Invalid email or password."}', 'Invalid email or password.'],
    ['{"message":""}', null],
    ['{"message":42}', null],
    ['{"detail":"nope"}', null],
    ['["message"]', null],
    ['<html>Bad gateway</html>', null],
    ['', null],
  ])('%s gives %s', (body, message) => {
    expect(serviceMessageOf(body)).toBe(message);
  });
});
