#pragma once
// Typed access to the named arguments of a call, failing with a text that names both.

#include <nlohmann/json.hpp>
#include <string>

#include "error.h"

namespace shell {

inline const nlohmann::json& require_arg(const nlohmann::json& args, const char* name,
                                         const std::string& call, nlohmann::json::value_t type) {
  auto it = args.is_object() ? args.find(name) : args.end();
  const bool number_ok =
      type == nlohmann::json::value_t::number_float && it != args.end() && it->is_number();
  if (it == args.end() || (it->type() != type && !number_ok)) {
    throw HostError(std::string(it == args.end() ? "missing" : "invalid") + " argument '" + name +
                    "' of " + call);
  }
  return *it;
}

inline std::string string_arg(const nlohmann::json& args, const char* name,
                              const std::string& call) {
  return require_arg(args, name, call, nlohmann::json::value_t::string).get<std::string>();
}

// Any JSON number; the value is returned as a double.
inline double number_arg(const nlohmann::json& args, const char* name, const std::string& call) {
  return require_arg(args, name, call, nlohmann::json::value_t::number_float).get<double>();
}

}  // namespace shell
