/*
 * Talks HTTP to a running backend service for the tests and reads its answers back. A call builds
 * an ordered payload whose request_data is itself JSON text, signs that text with the player's key
 * and leaves through SendPayload as a GET query or a JSON body; Inner then unpacks the JSON string
 * inside the answer. The signature covers exact bytes, so key order, spacing and escapes all
 * count. ServiceFixture holds the service, a client pointed at it and the captured log; its client
 * has an empty base URL until Restart has succeeded.
 */
#include "tests/backend/BackendTestClient.h"

#include <cctype>
#include <cstdlib>

#include <atomic>
#include <chrono>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cstdlib>

namespace BackendTest {

namespace {

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void WriteString(const std::string& text, std::string& out) {
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Low six bits of the k-th byte after the lead, or 0 past the end, so a sequence cut off
        // at the end of the text reads nothing outside it.
        const auto next = [&](std::size_t k) -> std::uint32_t {
            return i + k < text.size() ? (static_cast<unsigned char>(text[i + k]) & 0x3fu) : 0u;
        };
        std::uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xf0) {
            code = ((c & 0x07u) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
            length = 4;
        } else if (c >= 0xe0) {
            code = ((c & 0x0fu) << 12) | (next(1) << 6) | next(2);
            length = 3;
        } else if (c >= 0xc0) {
            code = ((c & 0x1fu) << 6) | next(1);
            length = 2;
        }
        // Must come before the switch, whose `continue` goes straight to the next round of the
        // loop.
        i += length;
        switch (code) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (code < 0x20 || (code > 126 && code < 0x10000)) {
            out += fmt::format("\\u{:04x}", code);
        } else if (code >= 0x10000) {
            // A code point past 16 bits needs a surrogate pair: U+1F600 leaves 0xf600, whose upper
            // bits give d83d and lower ten bits de00.
            code -= 0x10000;
            out +=
                fmt::format("\\u{:04x}\\u{:04x}", 0xd800 + (code >> 10), 0xdc00 + (code & 0x3ff));
        } else {
            out.push_back(static_cast<char>(code));
        }
    }
    out.push_back('"');
}

// Sets the separators itself while recursing: a space after each comma, none after a colon. The
// library's compact dump() puts no space in either place, so it serves for numbers, booleans and
// null alone.
void WriteValue(const ordered_json& value, std::string& out) {
    if (value.is_object()) {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ", ";
            first = false;
            WriteString(key, out);
            out.push_back(':');
            WriteValue(item, out);
        }
        out.push_back('}');
    } else if (value.is_array()) {
        out.push_back('[');
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ", ";
            WriteValue(value[i], out);
        }
        out.push_back(']');
    } else if (value.is_string()) {
        WriteString(value.get<std::string>(), out);
    } else {
        out += value.dump();
    }
}

}  // namespace

json HttpResult::Body() const {
    return json::parse(body, nullptr, false);
}

HttpResult Http::Request(const std::string& method, const std::string& url, const std::string& body,
                         const std::string& caFile) {
    HttpOptions options;
    options.caFile = caFile;
    return Request(method, url, body, options);
}

// Makes one blocking transfer. A transport failure leaves status 0 and sets `error`; an HTTP
// refusal such as 413 is still CURLE_OK and shows in `status`. `body` is ignored for GET.
HttpResult Http::Request(const std::string& method, const std::string& url, const std::string& body,
                         const HttpOptions& options) {
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.error = "curl_easy_init failed";
        return result;
    }
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl's timeouts from using signals, as tests call this from several threads at once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    if (!options.source.empty()) curl_easy_setopt(curl, CURLOPT_INTERFACE, options.source.c_str());
    bool ownContentType = false;
    for (const std::string& header : options.headers) {
        ownContentType = ownContentType || strncasecmp(header.c_str(), "content-type:", 13) == 0;
        headers = curl_slist_append(headers, header.c_str());
    }
    if (method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        // POSTFIELDS makes curl send a body, while CUSTOMREQUEST sets the verb, such as PUT. curl
        // does not copy the data, so `body` must live until perform returns; the explicit size
        // lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        if (!ownContentType) headers = curl_slist_append(headers, "content-type: application/json");
        // An empty Expect header stops curl from announcing a large body and waiting for the
        // server's go-ahead.
        headers = curl_slist_append(headers, "Expect:");
    }
    if (headers != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    } else {
        result.error = curl_easy_strerror(code);
    }
    // Freed only after the transfer, because curl keeps the pointer and not a copy.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

// Bypasses curl, so the bytes need not form a valid request. The result is empty if no connection
// is made; a timeout midway returns what had arrived.
std::string Http::Raw(int port, const std::string& request, int timeoutSeconds) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) return {};
    timeval timeout{};
    timeout.tv_sec = timeoutSeconds;
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        // send may take part of the data, so the rest goes out in further rounds. MSG_NOSIGNAL
        // makes a closed connection an error return instead of a SIGPIPE that would end the test
        // process. After a failed send the answer is still read, as the server may have replied
        // before closing.
        while (sent < request.size()) {
            const ssize_t n =
                ::send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
            // The connection may be kept for another request: one whole answer is enough.
            if (AnswerLength(answer) != std::string::npos) break;
        }
    }
    ::close(sock);
    return answer;
}

// For "HTTP/1.1 200 OK", "Content-Length: 2", a blank line and "ok", the head ends at 34 and the
// total is 34 + 4 + 2 = 40. Without a Content-Length the answer counts as whole once its head is.
std::size_t AnswerLength(const std::string& bytes) {
    const std::size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos) return std::string::npos;
    std::size_t length = 0;
    std::string head = bytes.substr(0, headEnd);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The CRLF ties the match to the start of a header line; 17 skips it with the name and colon,
    // and strtoull passes over the space before the digits.
    if (const std::size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) {
        length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
    }
    const std::size_t total = headEnd + 4 + length;
    return bytes.size() >= total ? total : std::string::npos;
}

std::string ClientJson::Write(const ordered_json& value) {
    std::string out;
    WriteValue(value, out);
    return out;
}

Client::Client(std::string baseUrl, std::string caFile) : m_baseUrl(std::move(baseUrl)) {
    m_options.caFile = std::move(caFile);
}

// A 32-byte digest becomes 44 Base64 characters. The buffer fits OpenSSL's largest digest plus the
// terminating zero, which EVP_EncodeBlock writes but leaves out of its returned length.
std::string Client::Sign(const std::string& key, const std::string& text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &length);
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int written = EVP_EncodeBlock(encoded, mac, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
}

// A literal plus becomes %2B and so stays distinct from a space written as "+". The unsigned cast
// is needed because isalnum is undefined for negative values.
std::string Client::FormEscape(const std::string& text, SpaceStyle style) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(c);
        } else if (c == ' ') {
            out += style == SpaceStyle::PLUS ? "+" : "%20";
        } else {
            out += fmt::format("%{:02X}", u);
        }
    }
    return out;
}

// A key of `own` that is already a default replaces the value but keeps its place; new keys go to
// the end. This order reaches the signed text.
ordered_json Client::Args(const ordered_json& own) {
    ordered_json args = {{"limit", 1000}, {"sort_by", "new"}};
    for (const auto& [key, value] : own.items())
        args[key] = value;
    return args;
}

std::int64_t Client::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Client::RequestData(const std::string& address, const ordered_json& args,
                                std::int64_t time, const std::string& requestId) const {
    ordered_json data = ordered_json::object();
    data["args"] = args;
    data["time"] = time == NOW ? Now() : time;
    data["uri"] = address;
    if (!requestId.empty()) data["request_id"] = requestId;
    return ClientJson::Write(data);
}

// The signature is taken from the very string stored as request_data; building the text again
// could pick up another millisecond and no longer match. The other members are not signed, so
// CreatePlayer can change install_id afterwards.
ordered_json Client::Payload(const std::string& address, const ordered_json& args,
                             const Player& player, std::int64_t time,
                             const std::string& requestId) const {
    ordered_json payload = ordered_json::object();
    payload["install_id"] = "aW5zdGFsbCBpZCBmb3IgdGVzdHMgb25seSEhIQ==";
    payload["game_id"] = "dunmar";
    payload["game_edition_id"] = "android";
    payload["game_edition_version"] = "1.1.4.1240";
    payload["auth_resource_variant"] = "";
    payload["utc_offset"] = 0;
    payload["request_data"] = RequestData(address, args, time, requestId);
    if (!player.key.empty()) {
        payload["request_data_hash"] = Sign(player.key, payload["request_data"].get<std::string>());
    }
    if (!player.id.empty()) payload["auth_player_id"] = player.id;
    return payload;
}

HttpResult Client::Get(const std::string& endpoint, const Player& player, const ordered_json& args,
                       SpaceStyle style) const {
    return SendPayload("GET", endpoint, Payload(Address(endpoint), args, player), {}, style);
}

// The atomic counter keeps ids apart when threads ask in the same millisecond.
std::string Client::NewRequestId() {
    static std::atomic<std::uint64_t> next{0};
    return fmt::format("test-{}-{}", Now(), ++next);
}

// Each signed upload without a `requestId` gets a new one, so repeating a call under the same id
// means passing that id in.
HttpResult Client::Send(const std::string& method, const std::string& endpoint,
                        const Player& player, const ordered_json& args,
                        const std::string& requestId) const {
    // A signed upload carries an id, as every one the game sends does.
    const std::string id =
        requestId.empty() && method != "GET" && !player.key.empty() ? NewRequestId() : requestId;
    return SendPayload(method, endpoint, Payload(Address(endpoint), args, player, NOW, id),
                       player.id);
}

// In a query, strings go in as bare text and other values as JSON, so utc_offset becomes
// utc_offset=0. The address and the payload name the player separately, so a test can make them
// disagree.
HttpResult Client::SendPayload(const std::string& method, const std::string& endpoint,
                               const ordered_json& payload, const std::string& addressPlayerId,
                               SpaceStyle style) const {
    std::string url = Address(endpoint);
    if (method == "GET") {
        std::string query;
        for (const auto& [key, value] : payload.items()) {
            if (!query.empty()) query += "&";
            const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
            query += FormEscape(key, style) + "=" + FormEscape(text, style);
        }
        return Http::Request("GET", url + "?" + query, {}, m_options);
    }
    if (!addressPlayerId.empty()) url += "?auth_player_id=" + addressPlayerId;
    return Http::Request(method, url, ClientJson::Write(payload), m_options);
}

// There is no key yet, so the payload goes out unsigned. A failed creation is recorded without
// ending the test: the caller gets an empty Player, whose calls would be unsigned too.
Player Client::CreatePlayer(const std::string& installId) const {
    ordered_json payload = Payload(Address("users"), ordered_json::object(), Player{});
    payload["install_id"] = installId;
    payload["locale"] = "en";
    payload["vendor_id"] = "vendor-1";
    const HttpResult result = SendPayload("POST", "users", payload);
    const json inner = Inner(result);
    Player player;
    if (inner.is_discarded()) {
        ADD_FAILURE() << "player creation failed: " << result.status << " " << result.body;
        return player;
    }
    const json& resources = inner["resources"];
    player.id = resources["order"].at(0).get<std::string>();
    player.key = resources["extra_data"]["creation_key"].get<std::string>();
    return player;
}

// The envelope carries its content as a JSON string, hence the second parse. A wrong shape gives
// the same discarded value as broken JSON, so one check covers both.
json Inner(const HttpResult& result) {
    const json outer = result.Body();
    if (outer.is_discarded() || !outer.is_object() || !outer.contains("response") ||
        !outer["response"].is_string()) {
        return json(json::value_t::discarded);
    }
    return json::parse(outer["response"].get<std::string>(), nullptr, false);
}

// The sink captures `this`, and m_log, declared after m_service, is destroyed before it; TearDown
// therefore has to stop the service while both still exist.
Backend::ServiceOptions ServiceFixture::BaseOptions() {
    Backend::ServiceOptions options;
    options.logSink = [this](std::string_view line) {
        std::lock_guard lock(m_logMutex);
        m_log.emplace_back(line);
    };
    return options;
}

void ServiceFixture::SetUp() {
    Restart(BaseOptions());
}

void ServiceFixture::TearDown() {
    m_service.Stop();
}

// SetUp comes through here too, so Stop also runs on a service not yet started. Earlier log lines
// stay in m_log, but the new m_client loses any SetTimeout or SetSource. A failed ASSERT_TRUE
// leaves this method, not the calling test.
void ServiceFixture::Restart(Backend::ServiceOptions options) {
    m_service.Stop();
    if (!options.logSink) options.logSink = BaseOptions().logSink;
    ASSERT_TRUE(m_service.Start(options));
    m_client = Client(m_service.BaseUrl(), options.tlsCert.string());
}

// Returns a copy, so callers can loop over it without holding the lock while the service goes on
// logging.
std::vector<std::string> ServiceFixture::LogLines() {
    std::lock_guard lock(m_logMutex);
    return m_log;
}

bool ServiceFixture::LogContains(const std::string& text) {
    for (const std::string& line : LogLines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace BackendTest
