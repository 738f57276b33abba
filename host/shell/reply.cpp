#include "reply.h"

#include "main_thread.h"

namespace shell {
namespace {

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
  // Text that is not UTF-8 (a server's file, say) is passed on with its bad bytes replaced.
  const std::string text =
      std::string(kAnswerMark) + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  webkit_script_message_reply_return_error_message(reply_.get(), text.c_str());
}

void Reply::reject(const std::string& error) const {
  // An error text never passes for an answer.
  const std::string text = error.starts_with(kAnswerMark) ? error.substr(kAnswerMark.size()) : error;
  webkit_script_message_reply_return_error_message(reply_.get(), text.c_str());
}

}  // namespace shell
