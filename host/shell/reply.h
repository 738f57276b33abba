#pragma once
// The answer to one call from a page: resolves or rejects the page's Promise. Answer on the main
// thread; a copy may be dropped on any thread (the reply is then released on the main loop).
//
// Answers travel as text only, never as JavaScript values made in this process: WebKit's context
// for script messages lives in a JavaScript VM of its own that it drops when idle, and a value
// made in it (or in a second VM of ours) for an answer that comes seconds later left strings of
// one VM to be freed under another, which corrupted the heap and crashed the host. A resolved
// answer is sent as the error text of the reply, marked with kAnswerMark; the page's bridge
// script turns such a text back into the value.

#include <webkit2/webkit2.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace shell {

// Opens the text of a resolved answer (the page's bridge script knows it): an ASCII record
// separator, which the JSON that follows can never start with and no error text contains.
inline constexpr std::string_view kAnswerMark = "\x1e";

class Reply {
 public:
  explicit Reply(WebKitScriptMessageReply* reply);
  void resolve(const nlohmann::json& value) const;
  void reject(const std::string& error) const;

 private:
  std::shared_ptr<WebKitScriptMessageReply> reply_;
};

}  // namespace shell
