#include "shell/net.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "scripted_server.h"
#include "shell/certificate_pins.h"
#include "shell/error.h"
#include "tls_server.h"

using testing_support::answer;
using testing_support::ScriptedServer;

namespace {

using C = ScriptedServer::Connection;

struct Result {
  shell::HttpAnswer answer;
  std::string error;
};

// Runs the main loop until `done` holds. `done` may watch another thread (the server's), so it is
// checked on a short tick too. The limit only turns a hang into a failure.
template <typename Done>
bool run_until(Done done) {
  bool expired = false;
  const guint guard = g_timeout_add_seconds(
      60, [](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; },
      &expired);
  const guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  if (!expired) g_source_remove(guard);
  return done();
}

shell::NetLimits test_limits() {
  shell::NetLimits limits;
  limits.idle = std::chrono::seconds(1);
  limits.total = std::chrono::seconds(4);
  limits.max_answer_bytes = 1 << 20;
  limits.requests = {10, 20};
  return limits;
}

const std::vector<std::string> kMethods = {"GET", "POST", "PUT", "DELETE"};

shell::HttpRequestSpec get(const std::string& url) {
  shell::HttpRequestSpec spec;
  spec.url = url;
  return spec;
}

// Sends `count` requests for `url` at once and waits for all their outcomes.
std::vector<Result> send_all(shell::Net& net, const std::string& url, int count,
                             std::uint64_t owner = 1) {
  std::vector<std::optional<Result>> results(count);
  for (int i = 0; i < count; ++i) {
    net.request(get(url), owner, static_cast<std::uint64_t>(i + 1),
                [&results, i](shell::HttpAnswer a, std::string e) {
                  results[i] = Result{std::move(a), std::move(e)};
                });
  }
  const bool finished = run_until([&] {
    return std::all_of(results.begin(), results.end(), [](const auto& r) { return r.has_value(); });
  });
  EXPECT_TRUE(finished) << "requests to " << url << " never ended";
  std::vector<Result> out;
  for (auto& r : results) out.push_back(r.value_or(Result{{}, "never ended"}));
  return out;
}

std::map<std::string, ScriptedServer::Script> routes() {
  return {
      // The socket opens, then its connection ends without a close frame.
      {"/ws/dropped", [](C& c) { c.send(testing_support::accept_socket(c.head())); }},
      {"/api/status", [](C& c) { c.send(answer("200 OK", "{}", "application/json")); }},
      {"/api/contents", [](C& c) { c.wait_until_closed(); }},
      {"/api/trickle",
       [](C& c) {
         // Never silent for long, never done: only the limit on the whole request ends it.
         c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
         while (c.send("x")) std::this_thread::sleep_for(std::chrono::milliseconds(200));
       }},
      {"/api/huge",
       [](C& c) {
         c.send("HTTP/1.1 200 OK\r\nContent-Length: 4000000\r\n\r\n");
         const std::string piece(64 * 1024, 'x');
         for (int i = 0; i < 62 && c.send(piece); ++i) {
         }
       }},
  };
}

}  // namespace

TEST(Net, StalledRequestsTimeOutAndFreeTheirConnectionSlots) {
  ScriptedServer server(routes());
  shell::Net net(test_limits(), kMethods);
  // More than the connections allowed per host: the later ones wait for a slot.
  for (const auto& r : send_all(net, server.url("/api/contents"), 20)) {
    EXPECT_EQ(r.error, "timed out: the server sent nothing for 1 s");
  }
  EXPECT_TRUE(run_until([&] { return server.open_connections() == 0; }));
  const auto after = send_all(net, server.url("/api/status"), 1);
  EXPECT_EQ(after[0].error, "");
  EXPECT_EQ(after[0].answer.status, 200);
}

TEST(Net, ARequestThatNeverCompletesEndsAtTheTotalLimit) {
  ScriptedServer server(routes());
  shell::Net net(test_limits(), kMethods);
  EXPECT_EQ(send_all(net, server.url("/api/trickle"), 1)[0].error,
            "timed out: no complete answer within 4 s");
  EXPECT_TRUE(run_until([&] { return server.open_connections() == 0; }));
}

TEST(Net, AnswersLargerThanTheBoundAreRefused) {
  ScriptedServer server(routes());
  shell::Net net(test_limits(), kMethods);
  EXPECT_EQ(send_all(net, server.url("/api/huge"), 1)[0].error, "the answer is larger than 1 MiB");
  EXPECT_TRUE(run_until([&] { return server.open_connections() == 0; }));
}

TEST(Net, CancelledRequestsEndAtOnceAndCloseTheirConnections) {
  ScriptedServer server(routes());
  constexpr int kStalled = 16;
  auto limits = test_limits();
  limits.idle = std::chrono::seconds(600);  // only the cancellation can end them
  limits.total = std::chrono::seconds(600);
  limits.requests = {kStalled, 2 * kStalled};
  shell::Net net(limits, kMethods);
  std::vector<std::optional<Result>> results(kStalled + 1);
  for (int i = 0; i < kStalled; ++i) {
    net.request(get(server.url("/api/contents")), 1, static_cast<std::uint64_t>(i + 1),
                [&results, i](shell::HttpAnswer a, std::string e) {
                  results[i] = Result{a, e};
                });
  }
  ASSERT_TRUE(run_until([&] { return server.open_connections() == kStalled; }));
  // Every slot for the host is taken: this one waits.
  net.request(get(server.url("/api/status")), 2, 1, [&results](shell::HttpAnswer a, std::string e) {
    results[kStalled] = Result{a, e};
  });
  net.cancel(1, 999);  // names no request: nothing happens
  for (int i = 0; i < kStalled / 2; ++i) net.cancel(1, static_cast<std::uint64_t>(i + 1));
  net.drop_owner(1);  // the page went away: the rest go too
  ASSERT_TRUE(run_until([&] { return results[kStalled].has_value(); }));
  for (int i = 0; i < kStalled; ++i) EXPECT_EQ(results[i]->error, "cancelled") << i;
  EXPECT_EQ(results[kStalled]->error, "");
  EXPECT_EQ(results[kStalled]->answer.status, 200);
  EXPECT_TRUE(run_until([&] { return server.open_connections() == 0; }));
}

TEST(Net, OnlyAllowedMethodsAndCleanHeadersReachTheWire) {
  ScriptedServer server(routes());
  shell::Net net(test_limits(), kMethods);
  const std::string url = server.url("/api/status");
  const struct {
    std::string method;
    std::string url;
    std::pair<std::string, std::string> header;
    const char* error;
  } cases[] = {
      {"PATCH", url, {}, "The HTTP method PATCH is not allowed"},
      {"get", url, {}, "The HTTP method get is not allowed"},
      {"GET /x HTTP/1.1\r\nX-Injected: 1\r\n", url, {}, "is not allowed"},
      {"GET", "file:///etc/passwd", {}, "only http, https addresses are allowed"},
      {"GET", url + "\r\nX-Injected: 1", {}, "holds a control character"},
      {"GET", "http://127.0.0.1/" + std::string(9000, 'a'), {}, "longer than 8192 characters"},
      {"GET", url, {"X-Token", "a\r\nX-Injected: 1"}, "Invalid value of header X-Token"},
      {"GET", url, {"X-Token\r\nX-Injected", "1"}, "Invalid header name"},
      {"GET", url, {"Bad Name", "1"}, "Invalid header name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.url.substr(0, 60));
    shell::HttpRequestSpec spec;
    spec.method = c.method;
    spec.url = c.url;
    if (!c.header.first.empty()) spec.headers.push_back(c.header);
    try {
      net.request(spec, 1, 0, [](shell::HttpAnswer, std::string) { ADD_FAILURE() << "sent"; });
      ADD_FAILURE() << "expected a refusal";
    } catch (const shell::HostError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(server.requests(), 0);
}

TEST(Net, RedirectsReachTheCallerUnfollowedWithOrWithoutCredentials) {
  std::atomic<int> followed{0};
  std::map<std::string, ScriptedServer::Script> redirecting = {
      {"/elsewhere",
       [&followed](C& c) {
         ++followed;
         c.send(answer("200 OK", "{}", "application/json"));
       }},
  };
  const std::vector<std::string> statuses = {"301 Moved Permanently", "302 Found", "303 See Other",
                                             "307 Temporary Redirect", "308 Permanent Redirect"};
  for (const auto& status : statuses) {
    redirecting["/moved/" + status.substr(0, 3)] = [status](C& c) {
      c.send("HTTP/1.1 " + status +
             "\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
  }
  ScriptedServer server(redirecting);
  shell::Net net(test_limits(), kMethods);
  for (const auto& status : statuses) {
    for (const std::string method : {"GET", "POST"}) {
      for (const bool credentials : {false, true}) {
        SCOPED_TRACE(status + " " + method + (credentials ? " with a token" : " without one"));
        auto spec = get(server.url("/moved/" + status.substr(0, 3)));
        spec.method = method;
        if (credentials) spec.headers.emplace_back("Authorization", "token secret");
        std::optional<Result> result;
        net.request(spec, 1, 0, [&result](shell::HttpAnswer a, std::string e) {
          result = Result{std::move(a), std::move(e)};
        });
        ASSERT_TRUE(run_until([&] { return result.has_value(); }));
        EXPECT_EQ(result->error, "");
        EXPECT_EQ(result->answer.status, std::stoi(status.substr(0, 3)));
        const auto& headers = result->answer.headers;
        EXPECT_NE(std::find(headers.begin(), headers.end(),
                            std::pair<std::string, std::string>("location", "/elsewhere")),
                  headers.end());
      }
    }
  }
  EXPECT_EQ(followed, 0);
}

TEST(Net, ASocketHandshakeThatGetsNoAnswerTimesOut) {
  ScriptedServer server(routes());
  shell::Net net(test_limits(), kMethods);
  std::vector<nlohmann::json> notices;
  std::string address = server.url("/api/contents");
  address.replace(0, 4, "ws");
  net.open_socket(address, {}, 1, [&](const nlohmann::json& n) { notices.push_back(n); });
  ASSERT_TRUE(run_until([&] { return notices.size() == 2; }));
  EXPECT_EQ(notices[0]["type"], "error");
  EXPECT_EQ(notices[0]["message"], "timed out: no answer to the socket handshake within 1 s");
  EXPECT_EQ(notices[1]["type"], "close");
  EXPECT_TRUE(run_until([&] { return server.open_connections() == 0; }));
}

TEST(Net, ASocketEndedWithoutACloseFrameClosesWithTheCodeForThat) {
  ScriptedServer server(routes());
  shell::Net net(test_limits(), kMethods);
  std::vector<nlohmann::json> notices;
  std::string address = server.url("/ws/dropped");
  address.replace(0, 4, "ws");
  net.open_socket(address, {}, 1, [&](const nlohmann::json& n) { notices.push_back(n); });
  ASSERT_TRUE(run_until([&] { return !notices.empty() && notices.back()["type"] == "close"; }));
  EXPECT_EQ(notices.front()["type"], "open");
  EXPECT_EQ(notices.back()["code"], 1006);
}

TEST(Net, InteractiveRequestsNeverWaitBehindStalledBulkOnes) {
  ScriptedServer server(routes());
  constexpr int kBulk = 4;
  auto limits = test_limits();
  limits.idle = std::chrono::seconds(600);  // only the cancellation below ends the stalled ones
  limits.total = std::chrono::seconds(600);
  limits.requests = {kBulk, 2 * kBulk};
  limits.interactive_requests = {2, 4};
  shell::Net net(limits, kMethods);
  std::vector<std::optional<Result>> stalled(kBulk);
  for (int i = 0; i < kBulk; ++i) {
    net.request(get(server.url("/api/contents")), 1, static_cast<std::uint64_t>(i + 1),
                [&stalled, i](shell::HttpAnswer a, std::string e) {
                  stalled[i] = Result{a, e};
                });
  }
  ASSERT_TRUE(run_until([&] { return server.open_connections() == kBulk; }));

  // Every bulk connection to the server is held: a bulk request waits, an interactive one goes.
  std::optional<Result> bulk;
  std::optional<Result> interactive;
  net.request(get(server.url("/api/status")), 2, 1, [&bulk](shell::HttpAnswer a, std::string e) {
    bulk = Result{a, e};
  });
  auto spec = get(server.url("/api/status"));
  spec.request_class = shell::RequestClass::interactive;
  net.request(spec, 2, 2, [&interactive](shell::HttpAnswer a, std::string e) {
    interactive = Result{a, e};
  });
  ASSERT_TRUE(run_until([&] { return interactive.has_value(); }));
  EXPECT_EQ(interactive->error, "");
  EXPECT_EQ(interactive->answer.status, 200);
  EXPECT_FALSE(bulk.has_value()) << "the bulk request found a connection: the pool has no bound";
  for (const auto& r : stalled) EXPECT_FALSE(r.has_value());

  // The bulk request goes as soon as a bulk connection comes free.
  net.cancel(1, 1);
  ASSERT_TRUE(run_until([&] { return bulk.has_value(); }));
  EXPECT_EQ(bulk->answer.status, 200);
  net.drop_owner(1);
  EXPECT_TRUE(run_until([&] { return server.open_connections() == 0; }));
}

TEST(Net, ConnectionsAcceptedUnderAFormerPinAreNeverUsedAgain) {
  testing_support::TlsServer server;
  auto pins = std::make_shared<shell::CertificatePins>();
  auto limits = test_limits();
  limits.idle = std::chrono::seconds(30);  // only the change of pin ends the stalled request
  limits.total = std::chrono::seconds(30);
  shell::Net net(limits, kMethods, pins);
  const unsigned char other_bytes[] = {'o', 't', 'h', 'e', 'r'};
  const std::string other = shell::fingerprint_text(other_bytes, sizeof other_bytes);
  const nlohmann::json trusted = {{server.origin(), server.fingerprint()}};
  const struct {
    const char* change;
    nlohmann::json pins;
    std::string refusal;
  } cases[] = {
      {"forgotten", nlohmann::json::object(),
       shell::untrusted_certificate_text(server.fingerprint())},
      {"replaced",
       {{server.origin(), other}},
       shell::changed_certificate_text(other, server.fingerprint())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    net.drop_connections_to(pins->replace(trusted));
    const int handshakes = server.handshakes();
    std::optional<Result> stalled;
    const int before_stall = server.requests();
    net.request(get(server.url("/stall")), 1, 1, [&stalled](shell::HttpAnswer a, std::string e) {
      stalled = Result{a, e};
    });
    ASSERT_TRUE(run_until([&] { return server.requests() == before_stall + 1; }));
    std::vector<nlohmann::json> notices;
    std::string socket_address = server.url("/ws");
    socket_address.replace(0, 5, "wss");
    net.open_socket(socket_address, {}, 1, [&](const nlohmann::json& n) { notices.push_back(n); });
    ASSERT_TRUE(run_until([&] { return !notices.empty(); }));
    ASSERT_EQ(notices[0]["type"], "open") << notices[0].dump();
    // A second connection, left in the pool once answered.
    ASSERT_EQ(send_all(net, server.url("/api/status"), 1)[0].answer.status, 200);
    // The same pins again change no trust: the pooled connection goes on being used.
    net.drop_connections_to(pins->replace(trusted));
    ASSERT_EQ(send_all(net, server.url("/api/status"), 1)[0].answer.status, 200);
    EXPECT_EQ(server.handshakes(), handshakes + 3);

    net.drop_connections_to(pins->replace(c.pins));
    ASSERT_TRUE(run_until([&] { return stalled.has_value(); }));
    EXPECT_EQ(stalled->error,
              "stopped: the certificate trusted for this server changed while the connection was "
              "open");
    ASSERT_TRUE(run_until([&] { return notices.size() == 3; }));
    EXPECT_EQ(notices[1], nlohmann::json({{"type", "error"},
                                          {"message",
                                           "stopped: the certificate trusted for this server "
                                           "changed while the connection was open"}}));
    EXPECT_EQ(notices[2]["type"], "close");
    EXPECT_EQ(notices[2]["code"], 1006);
    const int requests = server.requests();
    EXPECT_EQ(send_all(net, server.url("/api/status"), 1)[0].error, c.refusal);
    EXPECT_EQ(server.requests(), requests)
        << "a request went over a connection accepted under the former pin";
  }
}
