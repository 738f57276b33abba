#pragma once
// Typed access to the named arguments of a call, failing with a text that names both.

#include <algorithm>
#include <climits>
#include <cmath>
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

// Any finite JSON number; the value is returned as a double. A number too large for a double
// parses as infinite, and is refused as no number could be meant by it.
inline double number_arg(const nlohmann::json& args, const char* name, const std::string& call) {
  const double value =
      require_arg(args, name, call, nlohmann::json::value_t::number_float).get<double>();
  if (!std::isfinite(value)) {
    throw HostError(std::string("invalid argument '") + name + "' of " + call);
  }
  return value;
}

// Any JSON number as an int: fractions are cut off, and values beyond the range of int are held
// at its ends (casting them would be undefined), for the callee to clamp further.
inline int int_arg(const nlohmann::json& args, const char* name, const std::string& call) {
  const double value = number_arg(args, name, call);
  return static_cast<int>(
      std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace shell
