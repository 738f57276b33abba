#include "reply.h"

#include "gobject_ptr.h"
#include "main_thread.h"

namespace shell {
namespace {

// Answers are built in a JavaScript context of the host's own, made once on the main thread and
// kept for the life of the process. The context a script message arrives in is WebKit's, lent for
// the message and dropped once WebKit finds it idle, while an answer can come minutes later.
JSCContext* answer_context() {
  static JSCContext* context = jsc_context_new();
  return context;
}

// WebKit objects are released on the main thread only, whichever thread drops the last copy.
void release(WebKitScriptMessageReply* reply) {
  if (on_main_thread()) {
    webkit_script_message_reply_unref(reply);
  } else {
    post_to_main([reply] { webkit_script_message_reply_unref(reply); });
  }
}

}  // namespace

Reply::Reply(WebKitScriptMessageReply* reply)
    : reply_(webkit_script_message_reply_ref(reply), release) {}

void Reply::resolve(const nlohmann::json& value) const {
  const std::string text = value.dump();
  auto result = adopt(jsc_value_new_from_json(answer_context(), text.c_str()));
  webkit_script_message_reply_return_value(reply_.get(), result.get());
}

void Reply::reject(const std::string& error) const {
  webkit_script_message_reply_return_error_message(reply_.get(), error.c_str());
}

}  // namespace shell
