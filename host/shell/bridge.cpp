/*
 * Answers the calls pages make to the host. One table maps each operation name to a function that
 * reads its arguments from JSON, hands the work to a part of the application and settles the
 * page's Reply. Quick operations resolve before they return; those that wait on a command, the
 * network, ssh, a notification or the credential store copy the Reply into a callback and settle
 * it later. Helpers report a bad argument by throwing HostError, so arguments are read before the
 * work they belong to starts.
 */
#include "bridge.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "args.h"
#include "certificate_probe.h"
#include "credentials.h"
#include "dispatch_table.h"
#include "notifier.h"
#include "outside_input.h"
#include "paths.h"
#include "ssh/host_keys.h"
#include "ssh/server_finder.h"

namespace shell {
namespace {

using json = nlohmann::json;

// One page call while it is being dispatched. Apart from the reply it holds references, which are
// good only until the dispatch returns, so a callback that runs later has to copy what it needs:
// the reply, the window's id, the texts.
struct Call {
  Application& app;
  Window& window;
  const std::string& op;
  const json& args;
  Reply reply;

  void fail(const std::string& error) const { reply.reject(error); }
  std::string str(const char* name) const { return string_arg(args, name, op); }
  int integer(const char* name) const { return int_arg(args, name, op); }
  // The page's name for a request it may cancel; 0 for none.
  std::uint64_t ticket() const {
    if (!args.contains("ticket")) return 0;
    constexpr double kLargestExact = 9007199254740992.0;  // 2^53
    // The clamp comes before the cast because casting a negative or too large double to an
    // unsigned integer is undefined. So -3 becomes 0, which means no ticket, and 7.9 becomes 7. Up
    // to 2^53 a double holds every whole number exactly, so two tickets cannot fall together.
    return static_cast<std::uint64_t>(
        std::clamp(number_arg(args, "ticket", op), 0.0, kLargestExact));
  }
};

constexpr std::size_t kMaxPathParts = 64;
// Every ssh call answers within this, whatever the far side does.
constexpr std::chrono::seconds kSshCallLimit{20};

// Runs `work` (which blocks on ssh) among the app's ssh calls; its answer, or the HostError it
// throws, goes to the page from the main loop.
void answer_ssh_call(Call& c, std::function<json()> work) {
  // The reply is copied into the callback, as the Call is gone by the time the work ends.
  c.app.ssh_calls().start(std::move(work),
                          [reply = c.reply](std::optional<json> answer, const std::string& error) {
                            // Tests whether there is an answer, not what it holds: work that
                            // returns a JSON null has succeeded.
                            if (answer) {
                              reply.resolve(*answer);
                            } else {
                              reply.reject(error);
                            }
                          });
}

// Answers with `value(result)` unless the call failed.
template <typename Value>
CredentialDone answer_credential(const Reply& reply, Value value) {
  // Reply and converter are captured by copy because the credential store answers after the
  // operation has returned. An empty error text means success, and only then is the converter run.
  return [reply, value](const CredentialResult& result) {
    if (!result.error.empty()) {
      reply.reject(result.error);
    } else {
      reply.resolve(value(result));
    }
  };
}

// Every field read here is required, and a missing one throws before any window exists. Whether
// the label is free and well formed is left to create_window.
WindowSpec window_spec(const Call& c) {
  WindowSpec spec;
  spec.label = c.str("label");
  spec.route = c.str("url");
  spec.title = c.str("title");
  spec.width = c.integer("width");
  spec.height = c.integer("height");
  spec.min_width = c.integer("minWidth");
  spec.min_height = c.integer("minHeight");
  return spec;
}

// Turns an unknown label into an error for the page, so callers can use the result without a null
// check.
Window& existing_window(Call& c) {
  const std::string label = c.str("label");
  Window* window = c.app.find_window(label);
  if (!window) throw HostError("no window labelled " + label);
  return *window;
}

HttpRequestSpec request_spec(const Call& c) {
  HttpRequestSpec spec;
  spec.url = c.str("url");
  // Left out, the method stays at the default of HttpRequestSpec.
  if (c.args.contains("method")) spec.method = c.str("method");
  spec.headers = headers_arg(c.args, c.op);
  // A null body counts as no body, while an empty string is still set as one.
  if (c.args.contains("body") && !c.args["body"].is_null()) spec.body = c.str("body");
  if (c.args.contains("requestClass")) {
    const std::string request_class = c.str("requestClass");
    if (request_class == "interactive") {
      // "bulk" is accepted but changes nothing, since it leaves the field as the spec was made;
      // any other word is refused rather than taken for the default.
      spec.request_class = RequestClass::interactive;
    } else if (request_class != "bulk") {
      throw HostError("invalid argument 'requestClass' of " + c.op +
                      ": expected \"bulk\" or \"interactive\"");
    }
  }
  return spec;
}

const DispatchTable<Call>& operations() {
  // Built once, on the first call, and shared by all later ones. The functions capture nothing, so
  // whatever belongs to a single call must come in through Call.
  static const DispatchTable<Call> table = {
      {"ready",
       [](Call& c) {
         c.window.mark_ready();
         // The labels are read afresh, since windows may have opened or closed after the page's
         // script was put together.
         c.reply.resolve({{"label", c.window.label()},
                          {"labels", c.app.labels()},
                          {"focused", c.window.is_active()}});
       }},
      {"invoke",
       [](Call& c) {
         // A call without arguments gives the command an empty object rather than null.
         json args = c.args.value("args", json::object());
         Reply reply = c.reply;
         // The command gets the window's id and not the window, which may close before the command
         // finishes.
         c.app.run_command(c.str("command"), args, CommandCaller{c.window.id()},
                           [reply](const CommandOutcome& outcome) {
                             if (outcome.error) {
                               reply.reject(*outcome.error);
                             } else {
                               reply.resolve(outcome.value);
                             }
                           });
       }},
      {"event.emit",
       [](Call& c) {
         // Keeps an event without a payload apart from one whose payload is null.
         std::optional<json> payload;
         if (c.args.contains("payload")) payload = c.args["payload"];
         c.app.events().emit(c.str("name"), payload);
         c.reply.resolve(nullptr);
       }},
      {"window.create",
       [](Call& c) {
         // The answer says that the window exists, not that its page has loaded.
         c.app.create_window(window_spec(c));
         c.reply.resolve(nullptr);
       }},
      {"window.focus",
       [](Call& c) {
         existing_window(c).show_and_focus();
         c.reply.resolve(nullptr);
       }},
      {"window.close",
       [](Call& c) {
         // This only asks: the close handler may hide the application instead, so a resolved call
         // does not mean the window is gone. The label may also name the calling window, so
         // c.window is not used after this.
         existing_window(c).request_close();
         c.reply.resolve(nullptr);
       }},
      {"window.hide",
       [](Call& c) {
         existing_window(c).hide();
         c.reply.resolve(nullptr);
       }},
      // A page names only its own window: what it shows is for it to say.
      {"window.setTitle",
       [](Call& c) {
         c.window.set_title(c.str("title"));
         c.reply.resolve(nullptr);
       }},
      {"app.settings", [](Call& c) { c.reply.resolve(c.app.config().page_settings); }},
      {"path.configDir",
       [](Call& c) { c.reply.resolve(config_dir(c.app.config().bundle_identifier)); }},
      {"path.downloadDir", [](Call& c) { c.reply.resolve(download_dir()); }},
      {"path.join",
       [](Call& c) {
         const json& parts = require_arg(c.args, "parts", c.op, json::value_t::array);
         // Checked before the texts are copied, so an oversized list costs no work.
         if (parts.size() > kMaxPathParts) throw HostError("too many parts for " + c.op);
         std::vector<std::string> texts;
         for (const auto& part : parts) {
           // A NUL would end the joined path early: the answer would name another file.
           if (!part.is_string() || has_control_character(part.get<std::string>())) {
             throw HostError("invalid argument 'parts' of " + c.op);
           }
           texts.push_back(part.get<std::string>());
         }
         c.reply.resolve(join_path(texts));
       }},
      {"store.load",
       [](Call& c) {
         c.app.store().load(c.str("path"));
         c.reply.resolve(nullptr);
       }},
      {"store.save",
       [](Call& c) {
         c.app.store().save(c.str("path"));
         c.reply.resolve(nullptr);
       }},
      {"store.get",
       [](Call& c) { c.reply.resolve(c.app.store().get(c.str("path"), c.str("key"))); }},
      {"store.set",
       [](Call& c) {
         // A missing value is stored as null, not refused.
         c.app.store().set(c.str("path"), c.str("key"), c.args.value("value", json(nullptr)));
         c.reply.resolve(nullptr);
       }},
      {"store.delete",
       [](Call& c) {
         c.app.store().erase(c.str("path"), c.str("key"));
         c.reply.resolve(nullptr);
       }},
      {"store.reset",
       [](Call& c) {
         c.app.store().reset(c.str("path"));
         c.reply.resolve(nullptr);
       }},
      {"opener.open",
       [](Call& c) {
         c.app.open_in_browser(c.str("url"));
         c.reply.resolve(nullptr);
       }},
      {"credentials.get",
       [](Call& c) {
         c.app.credentials().get(c.str("service"), c.str("account"),
                                 answer_credential(c.reply, [](const CredentialResult& r) {
                                   // No stored secret is an answer, null, and not an error; an
                                   // empty secret stays an empty string.
                                   return r.secret ? json(*r.secret) : json(nullptr);
                                 }));
       }},
      {"credentials.set",
       [](Call& c) {
         c.app.credentials().set(c.str("service"), c.str("account"), c.str("secret"),
                                 answer_credential(c.reply, [](const CredentialResult& r) {
                                   // Success alone does not tell the page whether the secret will
                                   // last, so the flag is passed on.
                                   return json{{"persisted", r.persisted}};
                                 }));
       }},
      {"credentials.delete",
       [](Call& c) {
         c.app.credentials().erase(
             c.str("service"), c.str("account"),
             answer_credential(c.reply, [](const CredentialResult&) { return json(nullptr); }));
       }},
      {"credentials.probe",
       [](Call& c) {
         c.app.credentials().probe([reply = c.reply](const CredentialStoreState& state) {
           reply.resolve({{"persistent", state.persistent}, {"reason", state.reason}});
         });
       }},
      {"notify.post",
       [](Call& c) {
         NotificationSpec spec{c.str("title"), c.str("body"), c.str("tag")};
         // Checked before posting, so a bad text fails the call itself. The window id and tag come
         // back on a click, when the application brings that window up and posts the tag to its
         // page.
         check_notification(spec);
         c.app.notifier().post(c.window.id(), std::move(spec),
                               [reply = c.reply](const std::string& error) {
                                 if (error.empty()) {
                                   reply.resolve(nullptr);
                                 } else {
                                   reply.reject(error);
                                 }
                               });
       }},
      {"net.request",
       [](Call& c) {
         // The window id marks the request's owner: it is dropped with the window or its page, and
         // net.cancel passes the same id with the ticket.
         c.app.net().request(
             request_spec(c), c.window.id(), c.ticket(),
             [reply = c.reply](HttpAnswer answer, const std::string& error) {
               if (!error.empty()) {
                 reply.reject(error);
                 return;
               }
               // A JSON object holds one value per name while a response may repeat a header, so
               // repeats are joined: "vary: a" and "vary: b" give "a, b".
               json headers = json::object();
               for (const auto& [name, value] : answer.headers) {
                 headers[name] = headers.contains(name)
                                     ? headers[name].get<std::string>() + ", " + value
                                     : value;
               }
               reply.resolve(
                   {{"status", answer.status}, {"headers", headers}, {"body", answer.body}});
             });
       }},
      {"net.cancel",
       [](Call& c) {
         c.app.net().cancel(c.window.id(), c.ticket());
         c.reply.resolve(nullptr);
       }},
      {"net.wsOpen",
       [](Call& c) {
         Application& app = c.app;
         const std::uint64_t owner = c.window.id();
         // The notice callback has to exist before open_socket returns the socket's id, so both
         // share this box. It is filled on return and read at each notice; a copy of the number
         // would stay 0.
         auto id = std::make_shared<int>(0);
         *id = app.net().open_socket(
             c.str("url"), headers_arg(c.args, c.op), owner, [&app, owner, id](const json& notice) {
               // Goes by window id, so a notice that comes after the window has closed is dropped.
               app.post_to_window(owner, {{"kind", "socket"}, {"id", *id}, {"notice", notice}});
             });
         c.reply.resolve(*id);
       }},
      {"net.wsSend",
       [](Call& c) {
         // The socket id comes from the page, so the calling window's id goes with it to name the
         // owner.
         c.app.net().send(c.integer("id"), c.window.id(), c.str("text"));
         c.reply.resolve(nullptr);
       }},
      {"net.setCertificatePins",
       [](Call& c) {
         // A table that is refused throws here, so the page is told of success only once the new
         // pins apply.
         c.app.set_certificate_pins(
             require_arg(c.args, "pins", c.op, nlohmann::json::value_t::object));
         c.reply.resolve(nullptr);
       }},
      {"net.certificate",
       [](Call& c) {
         const std::string url = c.str("url");
         // Other schemes are refused before any connection is tried.
         check_address(url, {"http", "https"}, "Cannot look at the certificate of");
         probe_certificate(url, c.app.config().net_limits.idle,
                           [reply = c.reply](const json& description, const std::string& error) {
                             if (error.empty()) {
                               reply.resolve(description);
                             } else {
                               reply.reject(error);
                             }
                           });
       }},
      {"ssh.findServers",
       [](Call& c) {
         const std::string destination = c.str("destination");
         // A malformed destination fails at once, without taking one of the few places for ssh
         // calls.
         ssh::check_destination(destination);
         // Everything is captured by value, the ssh settings included, because the work may run
         // after this call has ended.
         answer_ssh_call(c, [ssh = c.app.ssh(), destination] {
           return ssh::find_servers(ssh, destination, kSshCallLimit);
         });
       }},
      {"ssh.trustHostKey",
       [](Call& c) {
         const std::string destination = c.str("destination");
         const std::string fingerprint = c.str("fingerprint");
         ssh::check_destination(destination);
         answer_ssh_call(c, [ssh = c.app.ssh(), destination, fingerprint] {
           // The deadline is made inside the work, so time spent waiting behind other ssh calls is
           // not taken from it.
           ssh::trust_host_key(ssh, destination, fingerprint, ssh::Deadline(kSshCallLimit));
           return json(nullptr);
         });
       }},
      {"ssh.openTunnel",
       [](Call& c) {
         ssh::TunnelTarget target;
         target.destination = c.str("destination");
         target.remote_port = c.integer("remotePort");
         // Missing and null both keep the default host of TunnelTarget.
         if (c.args.contains("remoteHost") && !c.args["remoteHost"].is_null()) {
           target.remote_host = c.str("remoteHost");
         }
         // The reply settles this one call with the local port; later changes of the tunnel reach
         // every window as "ssh" messages.
         c.app.tunnel().open(target, [reply = c.reply](int port, const std::string& error) {
           if (error.empty()) {
             reply.resolve({{"localPort", port}});
           } else {
             reply.reject(error);
           }
         });
       }},
      {"ssh.closeTunnel",
       [](Call& c) {
         // There is one tunnel for the whole application, so this closes it for the other windows
         // too.
         c.app.tunnel().close();
         c.reply.resolve(nullptr);
       }},
      {"ssh.tunnelState", [](Call& c) { c.reply.resolve(c.app.tunnel().state()); }},
      {"net.wsClose",
       [](Call& c) {
         c.app.net().close(c.integer("id"), c.window.id());
         c.reply.resolve(nullptr);
       }},
  };
  return table;
}

}  // namespace

// The reply moves into the Call, and its copies in callbacks keep it usable after this returns.
void answer_page_call(Application& app, Window& window, const std::string& op, const json& args,
                      Reply reply) {
  Call call{app, window, op, args, std::move(reply)};
  // An unknown name is rejected here, as the page would otherwise wait for an answer that never
  // comes.
  if (!operations().dispatch(op, call)) call.fail("unknown host operation " + op);
}

}  // namespace shell
