#pragma once

#include "backend/Service.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace BackendTest {

using nlohmann::json;
using nlohmann::ordered_json;

struct HttpResult {
    long status = 0;  // 0: no answer (transport error)
    std::string body;
    std::string error;  // curl's text when status is 0

    json Body() const;  // discarded when the body is not JSON
};

struct HttpOptions {
    std::string caFile;
    // Extra header lines. One starting "Content-Type:" replaces the JSON default; a bare
    // "Content-Type:" sends none.
    std::vector<std::string> headers;
    long timeoutSeconds = 60;
    std::string source;  // the address of this machine to send from; empty: any
};

// Blocking libcurl requests; every call uses a fresh handle (no connection reuse).
class Http {
public:
    static HttpResult Request(const std::string& method, const std::string& url,
                              const std::string& body = {}, const std::string& caFile = {});
    static HttpResult Request(const std::string& method, const std::string& url,
                              const std::string& body, const HttpOptions& options);
    // Writes `request` as is to 127.0.0.1:port and returns every byte that comes back until
    // the server closes (or `timeoutSeconds` pass without a byte).
    static std::string Raw(int port, const std::string& request, int timeoutSeconds = 30);
};

// Bytes of the first whole HTTP answer at the start of `bytes` (head and Content-Length body);
// npos while it is not all there.
std::size_t AnswerLength(const std::string& bytes);

// JSON as the game client writes it: insertion order, {"k":v, "k2":v2}, [a, b], and every
// character above 126 as a lower-case \uXXXX escape.
class ClientJson {
public:
    static std::string Write(const ordered_json& value);
};

enum class SpaceStyle { PLUS, PERCENT };

struct Player {
    std::string id;
    std::string key;
};

// Builds and sends requests the way the client does: the signed payload, the request_data
// text, its HMAC-SHA256 signature in standard Base64.
class Client {
public:
    explicit Client(std::string baseUrl, std::string caFile = {});

    static std::string Sign(const std::string& key, const std::string& text);
    static std::string FormEscape(const std::string& text, SpaceStyle style);

    // {"limit": 1000, "sort_by": "new"} followed by `own`.
    static ordered_json Args(const ordered_json& own = ordered_json::object());
    // This machine's clock, epoch ms: the time a request is signed at.
    static std::int64_t Now();
    // `time` NOW is the time of the call; a `requestId` is added when not empty.
    static constexpr std::int64_t NOW = -1;
    std::string RequestData(const std::string& address, const ordered_json& args,
                            std::int64_t time = NOW, const std::string& requestId = {}) const;
    // The signed payload for `address` (no query). Empty player: unsigned, as at creation.
    ordered_json Payload(const std::string& address, const ordered_json& args, const Player& player,
                         std::int64_t time = NOW, const std::string& requestId = {}) const;
    std::string Address(const std::string& endpoint) const { return m_baseUrl + endpoint; }

    HttpResult Get(const std::string& endpoint, const Player& player,
                   const ordered_json& args = Args(), SpaceStyle style = SpaceStyle::PLUS) const;
    // A fresh request id, never given before in this run.
    static std::string NewRequestId();
    // POST or PUT with "?auth_player_id=" and the payload as body; a signed one without a
    // `requestId` gets a fresh one.
    HttpResult Send(const std::string& method, const std::string& endpoint, const Player& player,
                    const ordered_json& args = Args(), const std::string& requestId = {}) const;
    // Sends a payload as given (for tampering): GET as query, others as body.
    HttpResult SendPayload(const std::string& method, const std::string& endpoint,
                           const ordered_json& payload, const std::string& addressPlayerId = {},
                           SpaceStyle style = SpaceStyle::PLUS) const;

    // POST users; fails the test when no player comes back.
    Player CreatePlayer(const std::string& installId = "install-1") const;

    const std::string& BaseUrl() const { return m_baseUrl; }
    // How long each request may take before it counts as unanswered.
    void SetTimeout(long seconds) { m_options.timeoutSeconds = seconds; }
    // Sends from this address of the machine (127.0.0.2, ...), as another peer would.
    void SetSource(std::string address) { m_options.source = std::move(address); }

private:
    std::string m_baseUrl;
    HttpOptions m_options;
};

// The decoded inner object of a success envelope; discarded when the body is not one.
json Inner(const HttpResult& result);

using TempDir = TestSupport::TempDir;

// A running service with an in-memory database, the shipped content and captured log lines.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts with changed options (the log is still captured).
    void Restart(Backend::ServiceOptions options);
    Backend::ServiceOptions BaseOptions();
    std::vector<std::string> LogLines();
    bool LogContains(const std::string& text);

    Backend::Service m_service;
    Client m_client{""};

private:
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

}  // namespace BackendTest
