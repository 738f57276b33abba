#include "deployment.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace halyard {
namespace {

std::string setting(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value && *value ? value : fallback;
}

}  // namespace

shell::NetLimits network_limits() {
  shell::NetLimits limits;
  if (const char* value = std::getenv("HALYARD_NET_TIMEOUT"); value && *value) {
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    if (*end == '\0') limits.idle = std::chrono::seconds(std::clamp(seconds, 1L, 3600L));
  }
  limits.total = std::max(limits.total, 4 * limits.idle);
  // The project fetch keeps 28 reads in flight (PROJECT_READS_IN_FLIGHT in the UI's Jupyter
  // client); a browser's six connections per server would queue most of them, and the rest are
  // left for other calls meanwhile.
  limits.requests = {32, 96};
  // Calls someone waits for (a dialog's, the project list, a terminal's creation) keep
  // connections of their own: with every bulk connection held by a server that has stalled, one of
  // them would otherwise wait for the idle limit.
  limits.interactive_requests = {8, 32};
  // Each open terminal holds its socket's connection for as long as it is open.
  limits.sockets = {16, 64};
  return limits;
}

nlohmann::json deployment_settings() {
  return {
      {"accountUrl", setting("HALYARD_ACCOUNT_URL", HALYARD_DEFAULT_ACCOUNT_URL)},
      {"portalUrl", setting("HALYARD_PORTAL_URL", HALYARD_DEFAULT_PORTAL_URL)},
      {"docsUrl", setting("HALYARD_DOCS_URL", HALYARD_DEFAULT_DOCS_URL)},
  };
}

}  // namespace halyard
