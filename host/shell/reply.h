#pragma once
// The answer to one call from a page: resolves or rejects the page's Promise. Main thread only.

#include <webkit2/webkit2.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "gobject_ptr.h"

namespace shell {

class Reply {
 public:
  Reply(WebKitScriptMessageReply* reply, JSCContext* context);
  void resolve(const nlohmann::json& value) const;
  void reject(const std::string& error) const;

 private:
  struct Unref {
    void operator()(WebKitScriptMessageReply* r) const { webkit_script_message_reply_unref(r); }
  };
  std::shared_ptr<WebKitScriptMessageReply> reply_;
  std::shared_ptr<JSCContext> context_;
};

}  // namespace shell
