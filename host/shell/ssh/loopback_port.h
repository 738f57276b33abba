#pragma once
// Local ports of the tunnel, on 127.0.0.1 only.

namespace shell::ssh {

// A port nobody listens on right now; 0 when none could be had.
int free_loopback_port();

// Whether something accepts a TCP connection on 127.0.0.1:`port`. Answers at once: a loopback
// connection is taken or refused without waiting.
bool accepts_connections(int port);

}  // namespace shell::ssh
