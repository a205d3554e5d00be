#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

// One HTTP(S) exchange: what to send (set before HttpClient::Send) and what
// came back (read on the main thread: the status and progress while it runs, the
// body and headers once it is done).
//
// A transport failure (no connection, TLS refused, time-out, cancelled) is an
// error text with response code 0 and no body, even when part of one came. An HTTP status of any
// value, 404 and 500 included, is a completed exchange with that code and no error text: the caller
// decides what a status means.
class HttpRequest {
public:
    using Header = std::pair<std::string, std::string>;
    using Completion = std::function<void(HttpRequest&)>;

    enum class State { Created, InFlight, Done };

    // Bodies are buffered whole; a longer answer fails the exchange.
    static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = 64u * 1024 * 1024;
    static constexpr std::size_t MAX_RESPONSE_HEADER_BYTES = 256u * 1024;
    static constexpr const char* CANCELLED = "cancelled";

    HttpRequest(std::string method, std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // --- Before Send; later calls are refused (logged). ---
    // Replaces every earlier value of the name (names compare ignoring case).
    // Names must be tokens and values free of CR, LF and NUL, or Send fails
    // the exchange: nothing from a caller can add headers of its own.
    void SetHeader(std::string_view name, std::string_view value);
    void SetBody(std::vector<std::uint8_t> body);
    void SetBody(std::string_view text);
    // Whole exchange, on the wall clock; 0 (the default) sets no limit of its
    // own, though a connection that stalls still ends (STALL_SECONDS).
    void SetTimeout(double seconds);
    // Trusted CA certificates (PEM) instead of the system's, for this request.
    void SetCaFile(std::filesystem::path caFile);
    // Off: a redirect is the answer itself (its 3xx status and headers), never followed. A
    // signed call must go nowhere but the address it was signed for.
    void SetFollowRedirects(bool follow);
    void SetMaxBodyBytes(std::size_t bytes);
    // Runs on the main thread in the HttpClient::Poll after the exchange ended.
    void SetCompletion(Completion completion);
    // Off for an exchange whose answer nothing in the run's course waits for (an upload): a
    // stepped run's polls then do not hold their frame for it, and its completion runs in the
    // first poll after it ended, whichever frame that is. On by default.
    void SetAwaited(bool awaited);

    // --- Reading. ---
    const std::string& method() const { return m_method; }
    const std::string& url() const { return m_url; }
    const std::vector<Header>& headers() const { return m_headers; }
    std::span<const std::uint8_t> requestBody() const { return m_body; }

    State state() const { return m_state; }
    bool isDone() const { return m_state == State::Done; }
    bool awaited() const { return m_awaited; }
    // 0 until a status line arrived.
    long responseCode() const;
    // Empty until the exchange is done.
    const std::vector<std::uint8_t>& body() const { return m_responseBody; }
    std::string bodyText() const;
    // Empty unless the transport failed.
    const std::string& error() const { return m_error; }
    bool timedOut() const { return m_timedOut; }
    bool cancelled() const { return m_cancelled; }
    // 0..1; 1 once done without error. 0 while the length is unknown.
    float downloadProgress() const;
    float uploadProgress() const;
    std::uint64_t bytesReceived() const;
    // The announced body length, -1 while unknown.
    std::int64_t contentLength() const;
    // Headers of the final response (after redirects), in arrival order; empty until done.
    const std::vector<Header>& responseHeaders() const { return m_responseHeaders; }
    // The last value of the name (ignoring case), "" when absent.
    std::string responseHeader(std::string_view name) const;

    // Ends a running exchange at once: error CANCELLED, completion on the next
    // Poll. A request not yet sent can no longer be sent; a finished one is
    // left as it is.
    void Cancel();

    struct Transfer;

private:
    friend class HttpClient;
    friend struct Transfer;

    bool CanConfigure(const char* what) const;

    std::string m_method;
    std::string m_url;
    std::vector<Header> m_headers;
    std::vector<std::uint8_t> m_body;
    double m_timeout = 0;
    bool m_followRedirects = true;
    bool m_awaited = true;
    std::filesystem::path m_caFile;
    std::size_t m_maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
    Completion m_completion;

    State m_state = State::Created;
    long m_responseCode = 0;
    std::vector<std::uint8_t> m_responseBody;
    std::vector<Header> m_responseHeaders;
    std::size_t m_responseHeaderBytes = 0;
    std::string m_error;
    bool m_timedOut = false;
    bool m_cancelled = false;
    std::int64_t m_contentLength = -1;
    std::uint64_t m_uploaded = 0;
    std::uint64_t m_uploadTotal = 0;
    std::shared_ptr<Transfer> m_transfer;  // while in flight; the network thread holds it too
    std::size_t m_activeIndex = 0;         // its place among the client's active exchanges
};

// The process's HTTP client, over libcurl's multi interface. The transfers run on a
// network thread of the client's own (started by the first Send), as a phone's web
// requests do, so a frame never pays for sockets, TLS or parsing. What the game sees
// changes only on the main thread: each Poll (once a frame, from the engine's
// start-of-frame phase through Device::Poll, or from a host or test) takes the
// exchanges that ended since the last one and runs their completions, in the order they
// ended. A completion therefore never runs inside Send and always on the polling
// thread. Every call is main thread only.
//
// TLS (1.2 or newer) certificates and host names are always verified; only
// the trusted CA set can be changed (SetCaFile), and a refusal is logged as an
// error. Every exchange started is logged (address without its query, which
// may carry signatures). Only addresses that name http:// or https:// are sent:
// a bare name ("users") is refused before anything is looked up. Redirects are
// followed (to http and https only) unless the request says not to; signals
// are never used (CURLOPT_NOSIGNAL).
//
// At most MAX_HOST_CONNECTIONS connections are open to one host at a time: an
// exchange beyond them waits inside libcurl for one to come free, and a
// connection an answer left open serves the next exchange to its host. Offline
// (SetOffline), every exchange fails at once as one with no connection, before
// any name is looked up or socket opened.
class HttpClient {
public:
    // Well under what one server grants one address (the stand-in backend: 256).
    static constexpr long MAX_HOST_CONNECTIONS = 16;
    static constexpr const char* OFFLINE = "offline";
    static constexpr long CONNECT_TIMEOUT_SECONDS = 30;
    // A transfer that moves less than one byte a second for this long fails.
    static constexpr long STALL_SECONDS = 60;
    static constexpr long MAX_REDIRECTS = 5;

    // Starts the exchange; it completes exactly once (unless Shutdown comes
    // first). A request that is not new is refused (logged).
    static void Send(const std::shared_ptr<HttpRequest>& request);
    // Sends a new request and returns it.
    static std::shared_ptr<HttpRequest> Send(std::string method, std::string url,
                                             HttpRequest::Completion completion = {});
    static void Poll();
    // How long, in all, polls may hold their frames for one awaited exchange to end (0, the
    // default: they never wait). A stepped run (`police --frames N`) sets it, so that an answer
    // lands in the first poll after its request however loaded the machine is, and the run
    // repeats.
    static void SetPollWait(double seconds);
    // Holds until every exchange in flight, awaited or not, has ended (each for at most the
    // poll wait in all), then polls: a stepped run's last step, so that what it sent is
    // answered before it quits. Just a poll without a poll wait.
    static void Settle();
    // Exchanges sent and not yet completed (their completion not yet run).
    static std::size_t InFlight();

    // CA file for requests that name none; empty for the system's set.
    static void SetCaFile(std::filesystem::path caFile);
    static std::filesystem::path CaFile();

    // Ends every exchange in flight (error "shut down") without running any
    // completion, and frees the transfers. The client can be used again after.
    static void Shutdown();
    // Offline: every exchange sent from now on fails at once with the error OFFLINE and
    // status 0; the network is never touched.
    static void SetOffline(bool offline);
    static bool IsOffline();

    // Shutdown, the default CA file, the poll wait and the offline switch forgotten.
    static void Reset();
};

}  // namespace Platform
