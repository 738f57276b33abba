#include "deployment.h"

#include <cstdlib>
#include <string>

namespace halyard {
namespace {

std::string setting(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value && *value ? value : fallback;
}

}  // namespace

nlohmann::json deployment_settings() {
  return {
      {"accountUrl", setting("HALYARD_ACCOUNT_URL", HALYARD_DEFAULT_ACCOUNT_URL)},
      {"portalUrl", setting("HALYARD_PORTAL_URL", HALYARD_DEFAULT_PORTAL_URL)},
      {"docsUrl", setting("HALYARD_DOCS_URL", HALYARD_DEFAULT_DOCS_URL)},
  };
}

}  // namespace halyard
