#pragma once
// The page-facing calls of the bridge: one row per operation of `window.__host`.

#include <nlohmann/json.hpp>
#include <string>

#include "application.h"
#include "reply.h"
#include "window.h"

namespace shell {

// Carries out the call `op` of the page in `window` and answers it through `reply`; an unknown
// operation fails with "unknown host operation <op>".
void answer_page_call(Application& app, Window& window, const std::string& op,
                      const nlohmann::json& args, Reply reply);

}  // namespace shell
