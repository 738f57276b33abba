#include "reply.h"

namespace shell {

Reply::Reply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply), Unref{}),
      context_(static_cast<JSCContext*>(g_object_ref(context)), GObjectUnref{}) {}

void Reply::resolve(const nlohmann::json& value) const {
  const std::string text = value.dump();
  auto result = adopt(jsc_value_new_from_json(context_.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply_.get(), result.get());
}

void Reply::reject(const std::string& error) const {
  webkit_script_message_reply_return_error_message(reply_.get(), error.c_str());
}

}  // namespace shell
