#include "platform/device/HttpClient.h"

#include "platform/device/Log.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace Platform {

namespace {

constexpr const char* CATEGORY = "http";
constexpr const char* PROTOCOLS = "http,https";
constexpr const char* SHUT_DOWN = "shut down";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// RFC 9110 token characters.
bool IsToken(std::string_view text) {
    static constexpr std::string_view SPECIALS = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || SPECIALS.find(ch) != std::string_view::npos;
    });
}

bool IsHeaderValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Query strings can carry signatures and tokens: logs get the address without them.
std::string_view WithoutQuery(std::string_view url) {
    return url.substr(0, url.find_first_of("?#"));
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A refusal of the peer's certificate or of the handshake: a fault of the set-up or an attack,
// never a passing network failure.
bool IsTlsRefusal(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return true;
        default:
            return false;
    }
}

}  // namespace

// What libcurl holds for one request while it is in flight. Set up on the main thread, then
// the network thread's until it hands it back in the list of finished transfers (or, once
// cancelled, frees it); only the atomics are read by the main thread in between.
struct HttpRequest::Transfer {
    // --- Main thread only. ---
    HttpRequest* request = nullptr;  // cleared when the request lets it go (cancel, shutdown)
    double waited = 0;               // seconds a stepped run's polls have held their frame for it

    // --- Handed over with the transfer. ---
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::vector<std::uint8_t> sentBody;  // the request's, copied: libcurl reads it while sending
    std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
    std::vector<std::uint8_t> body;
    std::vector<Header> responseHeaders;
    std::size_t responseHeaderBytes = 0;
    bool bodyTooLarge = false;
    bool headersTooLarge = false;
    CURLcode result = CURLE_OK;
    std::size_t runningIndex = 0;  // its place among the network thread's running transfers

    // --- Written by the network thread, read by the main thread while it runs. ---
    std::atomic<long> status{0};
    std::atomic<std::int64_t> contentLength{-1};
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> uploaded{0};
    std::atomic<std::uint64_t> uploadTotal{0};

    ~Transfer() { Release(); }

    // Frees libcurl's part; the results stay.
    void Release() {
        if (easy) curl_easy_cleanup(easy);
        easy = nullptr;
        curl_slist_free_all(headers);
        headers = nullptr;
    }

    struct Client;
    static void Fail(HttpRequest& request, std::string error);
    bool Configure(const std::filesystem::path& caFile);
    bool AddHeader(const std::string& line);
    std::string ErrorText(CURLcode code) const;

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        auto& body = self->body;
        const size_t n = size * count;
        if (n > self->maxBodyBytes - std::min(body.size(), self->maxBodyBytes)) {
            self->bodyTooLarge = true;
            return 0;  // aborts the transfer
        }
        body.insert(body.end(), data, data + n);
        self->received.store(body.size(), std::memory_order_relaxed);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        long code = 0;
        if (curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK)
            self->status.store(code, std::memory_order_relaxed);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a redirect or an interim 1xx): start over.
            self->responseHeaders.clear();
            self->responseHeaderBytes = 0;
            return n;
        }
        self->responseHeaderBytes += n;
        if (self->responseHeaderBytes > MAX_RESPONSE_HEADER_BYTES) {
            self->headersTooLarge = true;
            return 0;
        }
        size_t colon = line.find(':');
        if (colon != std::string_view::npos && colon > 0) {
            self->responseHeaders.emplace_back(std::string(Trim(line.substr(0, colon))),
                                               std::string(Trim(line.substr(colon + 1))));
        }
        return n;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal,
                          curl_off_t ulnow) {
        auto* self = static_cast<Transfer*>(user);
        curl_off_t length = -1;
        if (curl_easy_getinfo(self->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            self->contentLength.store(length, std::memory_order_relaxed);
        self->uploadTotal.store(static_cast<std::uint64_t>(std::max<curl_off_t>(ultotal, 0)),
                                std::memory_order_relaxed);
        self->uploaded.store(static_cast<std::uint64_t>(std::max<curl_off_t>(ulnow, 0)),
                             std::memory_order_relaxed);
        return 0;
    }
};

// The process's exchanges (main thread) and the network thread that runs their transfers.
// Nested in Transfer for access to the requests.
struct HttpRequest::Transfer::Client {
    using TransferPtr = std::shared_ptr<Transfer>;

    // --- Main thread only. ---
    std::vector<std::shared_ptr<HttpRequest>> active;  // sent, not yet ended
    std::vector<std::shared_ptr<HttpRequest>> ended;   // done, completion not yet run
    std::filesystem::path caFile;
    double pollWait = 0;  // seconds
    bool offline = false;
    bool polling = false;
    unsigned generation = 0;  // counts shutdowns, so a completion's Shutdown stops the rest
    std::thread worker;
    CURLM* multi = nullptr;  // made before the worker starts, cleaned up after it stopped

    // --- Between the two threads, under `mutex`. ---
    std::mutex mutex;
    std::condition_variable finishedSignal;
    std::vector<TransferPtr> incoming;     // to add to the multi
    std::vector<TransferPtr> dropped;      // cancelled: to take out and free
    std::vector<TransferPtr> finished;     // ended, results in place, libcurl's part freed
    std::atomic<bool> anyFinished{false};  // a poll looks here before it takes the lock
    bool stopping = false;

    // --- Network thread only. ---
    std::vector<TransferPtr> running;  // in the multi

    // libcurl (and the TLS library under it) is set up before this object is
    // complete, so at exit this destructor runs before their own clean-up.
    Client() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~Client() { Shutdown(); }

    // The multi and its thread, started on first use; null when libcurl could not make one.
    CURLM* Multi() {
        if (multi) return multi;
        multi = curl_multi_init();
        if (!multi) return nullptr;
        // Without a cap, a burst opens a connection per exchange and a server that limits an
        // address refuses the rest; kept connections are used again from the multi's pool.
        if (curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                              HttpClient::MAX_HOST_CONNECTIONS) != CURLM_OK) {
            Log::Warning(CATEGORY, "libcurl refused the cap on connections to one host");
        }
        stopping = false;
        worker = std::thread([this] {
            pthread_setname_np(pthread_self(), "http");
            Run();
        });
        return multi;
    }

    // Hands a transfer to the network thread.
    void Hand(std::vector<TransferPtr>& list, TransferPtr transfer) {
        bool wake = false;
        {
            std::lock_guard lock(mutex);
            // The thread takes a whole list at once: one wake-up serves a burst.
            wake = incoming.empty() && dropped.empty();
            list.push_back(std::move(transfer));
        }
        if (wake) curl_multi_wakeup(multi);
    }

    // A request lets its transfer go: the network thread takes it out and frees it; whatever
    // it still reports of it is dropped.
    void Abandon(HttpRequest& request) {
        if (!request.m_transfer) return;
        request.m_transfer->request = nullptr;
        Hand(dropped, std::move(request.m_transfer));
        request.m_transfer.reset();
    }

    void StopWorker() {
        if (!worker.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        worker.join();
        incoming.clear();
        dropped.clear();
        finished.clear();
        anyFinished = false;
        curl_multi_cleanup(multi);
        multi = nullptr;
    }

    void Shutdown() {
        ++generation;
        StopWorker();
        for (auto& request : active) {
            if (request->m_transfer) request->m_transfer->request = nullptr;
            request->m_transfer.reset();
            request->m_state = HttpRequest::State::Done;
            request->m_cancelled = true;
            request->m_error = SHUT_DOWN;
            request->m_completion = nullptr;
        }
        for (auto& request : ended)
            request->m_completion = nullptr;
        active.clear();
        ended.clear();
    }

    // --- The network thread. ---

    void Run() {
        std::vector<TransferPtr> adds;
        std::vector<TransferPtr> drops;
        std::vector<TransferPtr> done;
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                adds.swap(incoming);
                drops.swap(dropped);
            }
            // Adds first: a transfer cancelled before the thread saw it is then taken out.
            for (auto& transfer : adds) {
                if (curl_multi_add_handle(multi, transfer->easy) == CURLM_OK) {
                    transfer->runningIndex = running.size();
                    running.push_back(std::move(transfer));
                } else {
                    transfer->result = CURLE_FAILED_INIT;
                    transfer->Release();
                    done.push_back(std::move(transfer));
                }
            }
            adds.clear();
            for (auto& transfer : drops)
                TakeOut(*transfer);
            drops.clear();  // freed here, with libcurl's part

            int left = 0;
            const CURLMcode rc = curl_multi_perform(multi, &left);
            if (rc != CURLM_OK)
                Log::Error(CATEGORY, "transfer step failed: {}", curl_multi_strerror(rc));
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* transfer = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
                if (!transfer) continue;
                transfer->result = message->data.result;
                long code = 0;
                curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &code);
                transfer->status.store(code, std::memory_order_relaxed);
                if (TransferPtr owned = TakeOut(*transfer)) done.push_back(std::move(owned));
            }
            if (!done.empty()) {
                {
                    std::lock_guard lock(mutex);
                    for (auto& transfer : done)
                        finished.push_back(std::move(transfer));
                    anyFinished.store(true, std::memory_order_release);
                }
                done.clear();
                finishedSignal.notify_all();
            }
            // Sleeps until a socket or a libcurl timer wants a step, or the main thread hands
            // something over.
            if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        for (auto& transfer : running) {
            curl_multi_remove_handle(multi, transfer->easy);
            transfer->Release();
        }
        running.clear();
    }

    // Out of the multi with libcurl's part freed (a connection it held goes back to the pool,
    // so a transfer waiting for one goes in the next step); null when it was not running.
    TransferPtr TakeOut(Transfer& transfer) {
        const std::size_t index = transfer.runningIndex;
        if (index >= running.size() || running[index].get() != &transfer) return nullptr;
        curl_multi_remove_handle(multi, transfer.easy);
        transfer.Release();
        TransferPtr owned = std::move(running[index]);
        if (index + 1 != running.size()) {
            running[index] = std::move(running.back());
            running[index]->runningIndex = index;
        }
        running.pop_back();
        return owned;
    }

    // --- Main thread. ---

    // Takes what the network thread finished into the requests and moves them to ended.
    void TakeFinished() {
        if (!anyFinished.load(std::memory_order_acquire)) return;
        std::vector<TransferPtr> done;
        {
            std::lock_guard lock(mutex);
            done.swap(finished);
            anyFinished.store(false, std::memory_order_relaxed);
        }
        for (auto& transfer : done) {
            if (!transfer->request) continue;  // cancelled meanwhile
            HttpRequest& request = *transfer->request;
            const CURLcode code = transfer->result;
            request.m_responseCode = transfer->status.load(std::memory_order_relaxed);
            request.m_contentLength = transfer->contentLength.load(std::memory_order_relaxed);
            request.m_uploaded = transfer->uploaded.load(std::memory_order_relaxed);
            request.m_uploadTotal = transfer->uploadTotal.load(std::memory_order_relaxed);
            request.m_responseHeaders = std::move(transfer->responseHeaders);
            request.m_responseBody = std::move(transfer->body);
            if (code != CURLE_OK) {
                request.m_error = transfer->ErrorText(code);
                if (IsTlsRefusal(code)) {
                    Log::Error(CATEGORY, "TLS refused for {} {}: {}", request.method(),
                               WithoutQuery(request.url()), request.m_error);
                }
                request.m_timedOut = code == CURLE_OPERATION_TIMEDOUT;
                // A broken-off exchange has no status or body of its own: a
                // caller must not take part of a body for the whole.
                request.m_responseCode = 0;
                request.m_responseBody.clear();
            }
            request.m_state = HttpRequest::State::Done;
            transfer->request = nullptr;
            request.m_transfer.reset();
            End(request);
        }
    }

    template <class Holds>
    void TakeHolding(Holds holds);
    template <class Holds>
    void PollHolding(Holds holds);

    // Moves a request from active to ended. Active exchanges are in no order: the last takes
    // the place that came free, so ending one costs the same however many are out.
    void End(HttpRequest& request) {
        const std::size_t index = request.m_activeIndex;
        if (index >= active.size() || active[index].get() != &request) return;
        ended.push_back(std::move(active[index]));
        if (index + 1 != active.size()) {
            active[index] = std::move(active.back());
            active[index]->m_activeIndex = index;
        }
        active.pop_back();
    }
};

namespace {

HttpRequest::Transfer::Client& Transfers() {
    static HttpRequest::Transfer::Client state;
    return state;
}

}  // namespace

HttpRequest::HttpRequest(std::string method, std::string url)
    : m_method(std::move(method)), m_url(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

bool HttpRequest::CanConfigure(const char* what) const {
    if (m_state == State::Created) return true;
    Log::Warning(CATEGORY, "{} of {} {} after it was sent; ignored", what, m_method,
                 WithoutQuery(m_url));
    return false;
}

void HttpRequest::SetHeader(std::string_view name, std::string_view value) {
    if (!CanConfigure("header")) return;
    std::erase_if(m_headers, [&](const Header& h) { return EqualsIgnoringCase(h.first, name); });
    m_headers.emplace_back(std::string(name), std::string(value));
}

void HttpRequest::SetBody(std::vector<std::uint8_t> body) {
    if (CanConfigure("body")) m_body = std::move(body);
}

void HttpRequest::SetBody(std::string_view text) {
    SetBody(std::vector<std::uint8_t>(text.begin(), text.end()));
}

void HttpRequest::SetTimeout(double seconds) {
    if (!CanConfigure("time-out")) return;
    m_timeout = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void HttpRequest::SetCaFile(std::filesystem::path caFile) {
    if (CanConfigure("CA file")) m_caFile = std::move(caFile);
}

void HttpRequest::SetFollowRedirects(bool follow) {
    if (CanConfigure("redirect setting")) m_followRedirects = follow;
}

void HttpRequest::SetMaxBodyBytes(std::size_t bytes) {
    if (CanConfigure("body limit")) m_maxBodyBytes = bytes;
}

void HttpRequest::SetCompletion(Completion completion) {
    if (CanConfigure("completion")) m_completion = std::move(completion);
}

void HttpRequest::SetAwaited(bool awaited) {
    if (CanConfigure("awaited setting")) m_awaited = awaited;
}

std::string HttpRequest::bodyText() const {
    return std::string(m_responseBody.begin(), m_responseBody.end());
}

long HttpRequest::responseCode() const {
    return m_transfer ? m_transfer->status.load(std::memory_order_relaxed) : m_responseCode;
}

std::uint64_t HttpRequest::bytesReceived() const {
    return m_transfer ? m_transfer->received.load(std::memory_order_relaxed)
                      : m_responseBody.size();
}

std::int64_t HttpRequest::contentLength() const {
    return m_transfer ? m_transfer->contentLength.load(std::memory_order_relaxed) : m_contentLength;
}

namespace {

float Fraction(std::uint64_t part, std::int64_t whole) {
    if (whole <= 0) return 0.0f;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(part) / static_cast<double>(whole)));
}

}  // namespace

float HttpRequest::downloadProgress() const {
    if (m_state == State::Done && m_error.empty()) return 1.0f;
    return Fraction(bytesReceived(), contentLength());
}

float HttpRequest::uploadProgress() const {
    if (m_state == State::Done && m_error.empty()) return 1.0f;
    if (m_transfer) {
        return Fraction(
            m_transfer->uploaded.load(std::memory_order_relaxed),
            static_cast<std::int64_t>(m_transfer->uploadTotal.load(std::memory_order_relaxed)));
    }
    return Fraction(m_uploaded, static_cast<std::int64_t>(m_uploadTotal));
}

std::string HttpRequest::responseHeader(std::string_view name) const {
    for (auto it = m_responseHeaders.rbegin(); it != m_responseHeaders.rend(); ++it) {
        if (EqualsIgnoringCase(it->first, name)) return it->second;
    }
    return "";
}

void HttpRequest::Cancel() {
    switch (m_state) {
        case State::Created:
            m_state = State::Done;
            m_cancelled = true;
            m_error = CANCELLED;
            m_completion = nullptr;
            return;
        case State::InFlight: {
            auto& state = Transfers();
            state.Abandon(*this);
            m_cancelled = true;
            m_error = CANCELLED;
            m_responseCode = 0;
            m_responseBody.clear();
            m_state = State::Done;
            state.End(*this);
            return;
        }
        case State::Done:
            return;
    }
}

void HttpRequest::Transfer::Fail(HttpRequest& request, std::string error) {
    Log::Warning(CATEGORY, "{} {} not sent: {}", request.method(), WithoutQuery(request.url()),
                 error);
    request.m_error = std::move(error);
    request.m_state = State::Done;
}

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Why the request cannot be sent as it stands, or "".
std::string Invalid(const HttpRequest& request) {
    // libcurl guesses a scheme for a bare name and looks it up: an address missing its base
    // would go to whatever host answers for that name.
    if (!StartsWithIgnoringCase(request.url(), "http://") &&
        !StartsWithIgnoringCase(request.url(), "https://")) {
        return "not an http or https address";
    }
    if (!IsToken(request.method())) return "invalid method";
    for (const auto& [name, value] : request.headers()) {
        if (!IsToken(name)) return "invalid header name";
        if (!IsHeaderValue(value)) return "invalid value of header " + name;
    }
    return "";
}

template <class T>
bool Set(CURL* easy, CURLoption option, T value) {
    return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

}  // namespace

bool HttpRequest::Transfer::AddHeader(const std::string& line) {
    curl_slist* next = curl_slist_append(headers, line.c_str());
    if (!next) return false;
    headers = next;
    return true;
}

// Sets up the easy handle; false when libcurl refused a setting.
bool HttpRequest::Transfer::Configure(const std::filesystem::path& caFile) {
    CURL* e = easy;
    HttpRequest& r = *request;
    bool ok = Set(e, CURLOPT_URL, r.url().c_str()) && Set(e, CURLOPT_PRIVATE, this) &&
              Set(e, CURLOPT_NOSIGNAL, 1L) && Set(e, CURLOPT_ERRORBUFFER, errorBuffer) &&
              Set(e, CURLOPT_PROTOCOLS_STR, PROTOCOLS) &&
              Set(e, CURLOPT_REDIR_PROTOCOLS_STR, PROTOCOLS) &&
              Set(e, CURLOPT_FOLLOWLOCATION, r.m_followRedirects ? 1L : 0L) &&
              Set(e, CURLOPT_MAXREDIRS, HttpClient::MAX_REDIRECTS) &&
              Set(e, CURLOPT_SSL_VERIFYPEER, 1L) && Set(e, CURLOPT_SSL_VERIFYHOST, 2L) &&
              Set(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) &&
              Set(e, CURLOPT_CONNECTTIMEOUT, HttpClient::CONNECT_TIMEOUT_SECONDS) &&
              Set(e, CURLOPT_LOW_SPEED_LIMIT, 1L) &&
              Set(e, CURLOPT_LOW_SPEED_TIME, HttpClient::STALL_SECONDS) &&
              Set(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody) && Set(e, CURLOPT_WRITEDATA, this) &&
              Set(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader) &&
              Set(e, CURLOPT_HEADERDATA, this) && Set(e, CURLOPT_NOPROGRESS, 0L) &&
              Set(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress) &&
              Set(e, CURLOPT_XFERINFODATA, this);
    if (!ok) return false;
    if (!caFile.empty() && !Set(e, CURLOPT_CAINFO, caFile.c_str())) return false;
    if (r.m_timeout > 0) {
        const double ms = std::ceil(r.m_timeout * 1000.0);
        const long limit = ms >= static_cast<double>(std::numeric_limits<long>::max())
                               ? std::numeric_limits<long>::max()
                               : static_cast<long>(ms);
        if (!Set(e, CURLOPT_TIMEOUT_MS, limit)) return false;
    }

    const auto body = r.requestBody();
    bool sendsBody = false;
    if (r.method() == "HEAD") {
        ok = Set(e, CURLOPT_NOBODY, 1L);
    } else if (r.method() == "GET" && body.empty()) {
        ok = Set(e, CURLOPT_HTTPGET, 1L);
    } else {
        // The body goes as it is, from the transfer's copy: a cancelled request may be gone
        // while the network thread still holds its transfer.
        sendsBody = true;
        static const char EMPTY[] = "";
        sentBody.assign(body.begin(), body.end());
        const char* data =
            sentBody.empty() ? EMPTY : reinterpret_cast<const char*>(sentBody.data());
        ok = Set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) &&
             Set(e, CURLOPT_POSTFIELDS, data) &&
             (r.method() == "POST" || Set(e, CURLOPT_CUSTOMREQUEST, r.method().c_str()));
    }
    if (!ok) return false;

    bool hasContentType = false;
    for (const auto& [name, value] : r.headers()) {
        hasContentType = hasContentType || EqualsIgnoringCase(name, "Content-Type");
        // "Name;" sends a header with an empty value ("Name:" would remove it).
        if (!AddHeader(value.empty() ? name + ";" : name + ": " + value)) return false;
    }
    // No waiting for "100 Continue"; and a raw body is not a form (libcurl
    // would label one so): untyped bytes, or no type for no bytes.
    if (!AddHeader("Expect:")) return false;
    if (sendsBody && !hasContentType &&
        !AddHeader(body.empty() ? "Content-Type:" : "Content-Type: application/octet-stream")) {
        return false;
    }
    return Set(e, CURLOPT_HTTPHEADER, headers);
}

std::string HttpRequest::Transfer::ErrorText(CURLcode code) const {
    if (bodyTooLarge) {
        return "response body larger than " + std::to_string(maxBodyBytes) + " bytes";
    }
    if (headersTooLarge) return "response headers too large";
    if (errorBuffer[0] != '\0') return errorBuffer;
    return curl_easy_strerror(code);
}

void HttpClient::Send(const std::shared_ptr<HttpRequest>& request) {
    if (!request) return;
    if (request->m_state != HttpRequest::State::Created) {
        Log::Warning(CATEGORY, "{} {} was already sent or cancelled; ignored", request->method(),
                     WithoutQuery(request->url()));
        return;
    }
    auto& state = Transfers();
    request->m_state = HttpRequest::State::InFlight;
    request->m_activeIndex = state.active.size();
    state.active.push_back(request);

    if (std::string why = Invalid(*request); !why.empty()) {
        HttpRequest::Transfer::Fail(*request, std::move(why));
        state.End(*request);
        return;
    }
    if (state.offline) {
        HttpRequest::Transfer::Fail(*request, OFFLINE);
        state.End(*request);
        return;
    }
    auto transfer = std::make_shared<HttpRequest::Transfer>();
    transfer->request = request.get();
    transfer->maxBodyBytes = request->m_maxBodyBytes;
    transfer->easy = curl_easy_init();
    const auto& caFile = request->m_caFile.empty() ? state.caFile : request->m_caFile;
    if (!transfer->easy || !state.Multi() || !transfer->Configure(caFile)) {
        HttpRequest::Transfer::Fail(*request, "could not set up the transfer");
        state.End(*request);
        return;
    }
    request->m_transfer = transfer;
    state.Hand(state.incoming, std::move(transfer));
    Log::Info(CATEGORY, "started {} {}", request->method(), WithoutQuery(request->url()));
}

std::shared_ptr<HttpRequest> HttpClient::Send(std::string method, std::string url,
                                              HttpRequest::Completion completion) {
    auto request = std::make_shared<HttpRequest>(std::move(method), std::move(url));
    request->SetCompletion(std::move(completion));
    Send(request);
    return request;
}

// Takes what ended; in a stepped run (a poll wait set), then holds until the exchanges chosen
// by `holds` are done, each for at most the poll wait in all: an answer then lands on the
// same frame however loaded the machine is, and one the server holds back costs that wait
// once, not every frame.
template <class Holds>
void HttpRequest::Transfer::Client::TakeHolding(Holds holds) {
    TakeFinished();
    using Clock = std::chrono::steady_clock;
    while (pollWait > 0) {
        double left = 0;
        for (const auto& request : active)
            if (request->m_transfer && holds(*request))
                left = std::max(left, pollWait - request->m_transfer->waited);
        if (left <= 0) break;
        const auto start = Clock::now();
        {
            std::unique_lock lock(mutex);
            finishedSignal.wait_for(lock, std::chrono::duration<double>(std::min(left, 0.05)),
                                    [&] { return !finished.empty(); });
        }
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        for (const auto& request : active)
            if (request->m_transfer && holds(*request)) request->m_transfer->waited += spent;
        TakeFinished();
    }
}

template <class Holds>
void HttpRequest::Transfer::Client::PollHolding(Holds holds) {
    auto& state = *this;
    if (state.polling) return;  // a completion that polls again
    state.polling = true;
    struct PollingScope {
        bool& polling;
        ~PollingScope() { polling = false; }
    } scope{state.polling};

    if (!state.active.empty()) TakeHolding(holds);

    // Completions last, so each sees every exchange's final state.
    auto due = std::move(state.ended);
    state.ended.clear();
    const unsigned generation = state.generation;
    for (auto& request : due) {
        if (state.generation != generation) break;
        auto completion = std::move(request->m_completion);
        request->m_completion = nullptr;
        if (!completion) continue;
        try {
            completion(*request);
        } catch (const std::exception& e) {
            Log::Error(CATEGORY, "completion of {} {} failed: {}", request->method(),
                       WithoutQuery(request->url()), e.what());
        }
    }
}

void HttpClient::Poll() {
    Transfers().PollHolding([](const HttpRequest& request) { return request.awaited(); });
}

void HttpClient::Settle() {
    Transfers().PollHolding([](const HttpRequest&) { return true; });
}

std::size_t HttpClient::InFlight() {
    auto& state = Transfers();
    return state.active.size() + state.ended.size();
}

void HttpClient::SetPollWait(double seconds) {
    Transfers().pollWait = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
}

void HttpClient::SetCaFile(std::filesystem::path caFile) {
    Transfers().caFile = std::move(caFile);
}

std::filesystem::path HttpClient::CaFile() {
    return Transfers().caFile;
}

void HttpClient::Shutdown() {
    Transfers().Shutdown();
}

void HttpClient::SetOffline(bool offline) {
    Transfers().offline = offline;
}

bool HttpClient::IsOffline() {
    return Transfers().offline;
}

void HttpClient::Reset() {
    auto& state = Transfers();
    state.Shutdown();
    state.caFile.clear();
    state.pollWait = 0;
    state.offline = false;
}

}  // namespace Platform
