#pragma once
// Addresses of the outside services this installation talks to. Each has a built-in default and
// can be overridden at run time through the environment (the run command points the account
// service at the simulator's).

#include <nlohmann/json.hpp>

#include "shell/net.h"

namespace halyard {

// {"accountUrl", "portalUrl", "docsUrl"}: the account service's gateway, the account portal, the
// documentation site.
nlohmann::json deployment_settings();

// How long a server may stay silent before a request, socket handshake or download fails with
// "timed out": 30 s, or HALYARD_NET_TIMEOUT seconds (1 to 3600) for a slow link. A whole request
// may take four times that, at least 120 s. Connections are pooled for the UI's Jupyter client:
// its project reads in bulk, and apart from them its interactive calls.
shell::NetLimits network_limits();

}  // namespace halyard
