import { describe, expect, it } from 'vitest';
import type { SshProblem } from '../bridge/hostApi';
import {
  destinationProblem,
  foundServerFields,
  sshProblemText,
  sshRejection,
  sshTarget,
} from './sshServers';

describe('destinations', () => {
  it.each([
    ['gpu-box', 'gpu-box', null],
    ['alice@gpu.example.com', 'alice@gpu.example.com', null],
    ['alice@gpu.example.com:2222', 'ssh://alice@gpu.example.com:2222', null],
    ['gpu.example.com:2222', 'ssh://gpu.example.com:2222', null],
    ['ssh://alice@gpu:2222', 'ssh://alice@gpu:2222', null],
    ['', '', 'SSH destination is required'],
    ['-oProxyCommand=sh', '-oProxyCommand=sh', 'The SSH destination cannot start with "-"'],
    ['gpu box', 'gpu box', 'The SSH destination cannot hold spaces or control characters'],
    ['gpu\nbox', 'gpu\nbox', 'The SSH destination cannot hold spaces or control characters'],
    ['g'.repeat(256), 'g'.repeat(256), 'The SSH destination is longer than 255 characters'],
  ])('%j goes to ssh as %j (problem: %j)', (typed, target, problem) => {
    expect(destinationProblem(typed)).toBe(problem);
    if (problem === null) expect(sshTarget(typed)).toBe(target);
  });
});

describe('SSH problems in words', () => {
  it.each<[SshProblem, RegExp]>([
    ['authenticationRefused', /authentication refused/i],
    ['hostUnreachable', /host unreachable/i],
    ['hostKeyChanged', /host key changed.*refuses/i],
    ['forwardRefused', /forward refused/i],
    ['timedOut', /did not answer in time/],
    ['noJupyter', /No jupyter command/],
    ['noSshClient', /openssh-client/],
    ['failed', /SSH failed/],
  ])('a host rejection "%s: …" reads %s, with ssh\'s own line', (problem, words) => {
    const rejected = sshRejection(new Error(`${problem}: root@127.0.0.1: it said no`));
    expect(rejected).toEqual({ problem, detail: 'root@127.0.0.1: it said no' });
    const text = sshProblemText(rejected.problem, rejected.detail);
    expect(text).toMatch(words);
    if (problem !== 'noJupyter') expect(text).toContain('(root@127.0.0.1: it said no)');
  });

  it.each(['destination: must not start with "-"', 'The bridge is gone', 'unknownThing: detail'])(
    'any other rejection (%j) is a failure with its text as the detail',
    (reason) => {
      expect(sshRejection(new Error(reason))).toEqual({ problem: 'failed', detail: reason });
    },
  );
});

describe('foundServerFields', () => {
  const found = {
    url: 'http://localhost:8888/user/alice/',
    port: 8888,
    baseUrl: '/user/alice/',
    rootDir: '/home/alice',
    hasToken: true,
    token: 't0k',
  };
  it.each([
    [
      found,
      { jupyterIp: 'http://localhost/user/alice/', jupyterPort: '8888', jupyterToken: 't0k' },
    ],
    [
      { ...found, url: 'http://127.0.0.1:9000/', port: 9000, baseUrl: '/', token: '' },
      { jupyterIp: 'http://127.0.0.1/', jupyterPort: '9000', jupyterToken: '' },
    ],
    [{ ...found, url: 'https://localhost:8888/' }, null],
    [{ ...found, url: 'not a url' }, null],
    [{ ...found, port: 0 }, null],
    [{ ...found, port: 70000 }, null],
  ])('%j → %j', (server, fields) => {
    expect(foundServerFields(server)).toEqual(fields);
  });
});
