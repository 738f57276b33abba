#!/usr/bin/python3
"""Types a text into an interactive bash the way a terminal of the simulated server receives it.

    typed_terminal.py [--timeout SECONDS] < text

Runs `bash --noprofile --norc -i` under a pseudo-terminal of 80 x 25 with TERM=xterm-256color
(what the server's terminals give their shell), in the current folder and environment; types
the whole text at once, as one websocket message would, then one line of its own to learn when
bash has worked through everything before it; ends the shell and prints all the terminal
showed. Exit status 0 when bash got through the text, 2 when it did not within the time limit
(a here-document left open swallows the closing line, for instance).
"""
import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

# The typed line shows the arithmetic, only its output shows the result.
_DONE_COMMAND = b'echo "typed-text-done-$((6 * 7))"\n'
_DONE_OUTPUT = b"typed-text-done-42"
_ROWS, _COLUMNS = 25, 80


def _start_shell():
    env = dict(os.environ, TERM="xterm-256color", COLUMNS=str(_COLUMNS), LINES=str(_ROWS))
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execvpe("bash", ["bash", "--noprofile", "--norc", "-i"], env)
        finally:
            os._exit(127)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", _ROWS, _COLUMNS, 0, 0))
    os.set_blocking(fd, False)
    return pid, fd


def _exchange(fd, pending, until, deadline):
    """Writes `pending` as fast as the terminal takes it while reading everything it shows,
    until the output holds `until` (True), the shell is gone or the deadline passes (False)."""
    output = bytearray()
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return False, output
        readable, writable, _ = select.select([fd], [fd] if pending else [], [], min(left, 0.5))
        if writable:
            try:
                pending = pending[os.write(fd, pending[:4096]):]
            except BlockingIOError:
                pass
        if readable:
            try:
                chunk = os.read(fd, 65536)
            except BlockingIOError:
                continue
            except OSError:  # EIO: the shell has closed its side
                return until is None, output
            if not chunk:
                return until is None, output
            output += chunk
            if until is not None and until in output:
                return True, output


def _end_shell(pid, fd):
    try:
        os.killpg(pid, signal.SIGHUP)
    except ProcessLookupError:
        pass
    os.close(fd)
    for _ in range(50):
        if os.waitpid(pid, os.WNOHANG)[0]:
            return
        time.sleep(0.1)
    os.killpg(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--timeout", type=float, default=60, help="seconds for the whole text")
    args = parser.parse_args()
    text = sys.stdin.buffer.read()

    pid, fd = _start_shell()
    deadline = time.monotonic() + args.timeout
    done, output = _exchange(fd, text + _DONE_COMMAND, _DONE_OUTPUT, deadline)
    if done:
        _, rest = _exchange(fd, b"exit\n", None, time.monotonic() + 10)
        output += rest
    _end_shell(pid, fd)
    sys.stdout.buffer.write(output)
    return 0 if done else 2


if __name__ == "__main__":
    sys.exit(main())
