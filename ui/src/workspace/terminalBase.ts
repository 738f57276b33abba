// The terminal client's base address. It starts at a local server's default address and follows
// the settings each time they are loaded with a server configured; it is read when a terminal call
// starts, so a change affects only later calls.
let terminalBase = 'http://127.0.0.1:8888';

export function getTerminalBase(): string {
  return terminalBase;
}

export function setTerminalBase(address: string): void {
  terminalBase = address;
}
