#pragma once
// The answer to one call from a page: resolves or rejects the page's Promise. Answer on the main
// thread; a copy may be dropped on any thread (the reply is then released on the main loop).

#include <webkit2/webkit2.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

class Reply {
 public:
  explicit Reply(WebKitScriptMessageReply* reply);
  void resolve(const nlohmann::json& value) const;
  void reject(const std::string& error) const;

 private:
  std::shared_ptr<WebKitScriptMessageReply> reply_;
};

}  // namespace shell
