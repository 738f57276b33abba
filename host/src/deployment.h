#pragma once
// Addresses of the outside services this installation talks to. Each has a built-in default and
// can be overridden at run time through the environment (the run command points the account
// service at the simulator's).

#include <nlohmann/json.hpp>

namespace halyard {

// {"accountUrl", "portalUrl", "docsUrl"}: the account service's gateway, the account portal, the
// documentation site.
nlohmann::json deployment_settings();

}  // namespace halyard
