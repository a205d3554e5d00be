// Journal uploads against the stand-in backend: throughput and latency for 20 and 200 clients
// uploading at once, on a quiet server and beside 1,000 connections that trickle their request
// heads; and how long a stop takes beside those.
//
// Each client is a thread with its own player that uploads one new journal entry at a time
// (signed POST "partial-online-data" on a kept connection). A row runs quiet and slow rounds in
// turn (so both see the same machine) and gives the medians: "quiet_*" and "slow_*" figures, and
// "p99_slow_vs_quiet", the slow p99 over the quiet one. The database is on tmpfs (/dev/shm) so the
// rows measure the service, not the disk; the "disk" row has it in the temp folder, where every
// commit waits for its sync to the disk. "slow_vs_quiet_rate" is the upload rate beside the slow
// peers over the quiet one.
//
// CheapCalls: signed bank reads from 20 clients on kept connections against a fresh
// connection for every call ("keepalive_vs_close"). SignedReads: the same reads from 200
// clients against 20 ("readers_200_vs_20").
#include "backend/Crypto.h"
#include "backend/Service.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr std::size_t SLOW_PEERS = 1000;
constexpr auto WARM_UP = std::chrono::milliseconds(300);
// A load run lasts about 1.8 s: 300 ms of warm-up, then this window. Rates divide by this constant
// and not by the time that passed, so a call that starts in the window but is answered after its
// end still counts in full.
constexpr auto MEASURED = std::chrono::milliseconds(1500);
constexpr int ROUNDS = 3;

// Lifts the soft limit on open files to the hard one. The service runs in this process, so each
// connection takes two descriptors here: 1,000 slow peers need about 2,000 before any client
// connects. A failure is ignored and leaves the old limit in place.
void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Write callback for curl, which may hand over an answer in several pieces; `out` is the string
// set as CURLOPT_WRITEDATA. Returning any other number than the bytes received makes curl fail the
// transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One blocking request on `curl`; the HTTP status, 0 without an answer.
long Post(CURL* curl, const std::string& url, const std::string& body, std::string& answer) {
    curl_slist* headers = curl_slist_append(nullptr, "content-type: application/json");
    // A header name without a value removes curl's own "Expect: 100-continue". With it, curl may
    // hold back a larger body while it waits for the interim answer, and that wait would show up
    // as latency.
    headers = curl_slist_append(headers, "Expect:");
    answer.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Many threads run transfers at once, so curl must not use signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // curl keeps this pointer and does not copy the bytes, so `body` must stay unchanged until the
    // transfer is done. The explicit size below saves curl from looking for a terminating zero.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The handle still points to the freed list, and to `body` and `answer`, after this. The next
    // Post sets all three again before it performs, so a handle used here must not run another
    // transfer without doing the same.
    curl_slist_free_all(headers);
    return status;
}

// Upload ids, unique over every round of the run (the players are kept between rounds).
std::atomic<std::uint64_t> g_uploads{0};

// Builds the outer JSON of a call, with the arguments, time and address packed inside it as text.
// An empty `key` gives an unsigned payload, which is how the Backend constructor registers players
// that have no key yet.
json Payload(const std::string& address, const json& args, const std::string& playerId,
             const std::string& key, const std::string& requestId = {}) {
    // Signed now: the service refuses calls made far from its clock.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    json signedData = {{"args", args}, {"time", now}, {"uri", address}};
    // Every upload has its own id, as the client gives it.
    if (!requestId.empty()) signedData["request_id"] = requestId;
    // Serialized once: the HMAC covers exactly this text, and the same text travels as a string in
    // "request_data". Changing signedData after this point would have no effect on the call.
    const std::string data = signedData.dump();
    json payload = {{"install_id", "bench-install"}, {"game_id", "dunmar"},
                    {"game_edition_id", "android"},  {"game_edition_version", "1.1.4.1240"},
                    {"auth_resource_variant", ""},   {"utc_offset", 0},
                    {"request_data", data}};
    if (!key.empty()) {
        // `Backend` still means the namespace here. The class of that name further down hides it
        // in this unnamed namespace, so later uses need the leading `::`.
        payload["request_data_hash"] = Backend::Crypto::HmacSha256Base64(key, data);
        payload["auth_player_id"] = playerId;
    }
    return payload;
}

// `nextIndex` is the mutation index of the player's next journal entry. It lives here and not in
// Load because it has to carry on from one round to the next.
struct Player {
    std::string id;
    std::string key;
    int nextIndex = 1;
};

// Connections that open a request head and add one byte a second to it, kept open: one the
// service closes (its deadline for a whole request) is opened again.
class SlowPeers {
public:
    // Connects every socket before the thread starts. From then on m_sockets and m_next belong to
    // Drip alone until the destructor has joined it, which is why neither needs the lock.
    SlowPeers(int port, std::size_t count) : m_port(port), m_sockets(count, -1) {
        for (int& sock : m_sockets)
            sock = Connect();
        m_thread = std::thread([this] { Drip(); });
    }
    ~SlowPeers() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        // Ends Drip's one-second wait early. The join has to come before the sockets are closed,
        // as Drip may still be in a pass that sends on them or replaces them.
        m_wake.notify_all();
        m_thread.join();
        for (const int sock : m_sockets) {
            if (sock >= 0) ::close(sock);
        }
    }
    // The count from Drip's last complete pass, so 0 until the first pass is over.
    std::size_t Open() const { return m_open; }

private:
    int Connect() {
        const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // From several addresses of this machine, as peers from many machines would come: one
        // address alone is held to its share of the connections.
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(0x7f000101u + static_cast<std::uint32_t>(m_next++ % 16));
        if (sock >= 0) ::bind(sock, reinterpret_cast<const sockaddr*>(&source), sizeof source);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (sock < 0 ||
            ::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            if (sock >= 0) ::close(sock);
            return -1;
        }
        // Stops inside a header value, without a line end. Each byte Drip adds only lengthens
        // X-Slow, so the request head is never complete.
        const std::string head =
            "POST /partial-online-data HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        ::send(sock, head.data(), head.size(), MSG_NOSIGNAL);
        return sock;
    }
    void Drip() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // The lock guards m_stop only. Holding it through a pass over all the sockets would
            // make the destructor wait just to set the flag.
            lock.unlock();
            std::size_t open = 0;
            for (int& sock : m_sockets) {
                char sink[256];
                // Only a recv that fails with EAGAIN or EWOULDBLOCK means an open, silent
                // connection. 0 is a close by the service, and received bytes are an answer to a
                // request that never ended, so both count as ended. The order matters: errno must
                // be read before send can change it, and a socket of -1 must reach neither call.
                // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE.
                const bool ended = sock < 0 || ::recv(sock, sink, sizeof sink, MSG_DONTWAIT) >= 0 ||
                                   (errno != EAGAIN && errno != EWOULDBLOCK) ||
                                   ::send(sock, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0;
                if (ended) {
                    if (sock >= 0) ::close(sock);
                    // A failed connect leaves -1 in the slot, which the next pass sees as ended
                    // and tries again.
                    sock = Connect();
                }
                if (sock >= 0) ++open;
            }
            m_open = open;
            lock.lock();
            // The predicate is checked before the wait too, so a stop set during the pass above
            // ends the loop at once and no wake-up is lost.
            m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; });
        }
    }

    int m_port;
    unsigned m_next = 0;
    std::vector<int> m_sockets;
    // Atomic because Drip stores it while the benchmark thread reads it through Open.
    std::atomic<std::size_t> m_open{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// A service with its database in a fresh folder, and 200 players.
class Backend {
public:
    // Does the setup that must precede the client threads, curl's global initialization included,
    // then registers the players one after another. Any failure aborts the run, since no figure
    // would mean anything without the service or its players.
    explicit Backend(const std::filesystem::path& parent) {
        RaiseFileLimit();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // mkdtemp overwrites the six X in place, so it needs a writable string of its own.
        std::string pattern = (parent / "backend-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_dir = pattern;
        ::Backend::ServiceOptions options;
        options.dataDir = m_dir / "data";
        options.logSink = [](std::string_view) {};
        if (!m_service.Start(options)) std::abort();
        CURL* curl = curl_easy_init();
        for (int i = 0; i < 200; ++i) {
            const std::string address = m_service.BaseUrl() + "users";
            json payload = Payload(address, json::object(), "", "");
            // Replaces the fixed id from Payload, so that the registrations carry bench-install-0
            // to bench-install-199.
            payload["install_id"] = "bench-install-" + std::to_string(i);
            std::string answer;
            if (Post(curl, address, payload.dump(), answer) != 200) std::abort();
            // "response" holds JSON as text inside the outer JSON, hence the two parses.
            const json inner = json::parse(json::parse(answer)["response"].get<std::string>());
            const json& resources = inner["resources"];
            m_players.push_back({resources["order"][0].get<std::string>(),
                                 resources["extra_data"]["creation_key"].get<std::string>()});
        }
        curl_easy_cleanup(curl);
    }
    ~Backend() {
        // The service is stopped before its folder is removed, so that it is not working on files
        // that vanish. The error code overload keeps a failed removal from throwing out of a
        // destructor.
        m_service.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    ::Backend::Service& Service() { return m_service; }
    // Filled in the constructor and never resized later, so client threads can keep references
    // into it. Callers index it by client number, which limits a row to 200 clients.
    std::vector<Player>& Players() { return m_players; }

private:
    std::filesystem::path m_dir;
    ::Backend::Service m_service;
    std::vector<Player> m_players;
};

// Each instance is built on first use and lives until the process exits, so rows share players
// whose mutation indexes go on counting. The second one exists only if a disk row runs. Without
// /dev/shm the first falls back to the temp folder, and its rows then depend on that folder's
// disk.
Backend& Shared(bool onDisk) {
    static Backend memory(std::filesystem::is_directory("/dev/shm")
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path());
    if (!onDisk) return memory;
    static Backend disk(std::filesystem::temp_directory_path());
    return disk;
}

// `perSecond` counts only uploads answered with 200, while the percentiles include the time of
// failed ones. Read the latencies together with `failed`.
struct Figures {
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    std::size_t failed = 0;
};

// Takes the sample at the rank rounded down, without interpolation: for 1,000 samples and 0.99,
// 0.99 * 999 = 989.01 gives index 989, the 990th smallest. nth_element reorders `samples`, which
// does not disturb a later call for another fraction.
double Percentile(std::vector<double>& samples, double fraction) {
    if (samples.empty()) return 0;
    const auto at = samples.begin() + static_cast<std::ptrdiff_t>(fraction * (samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

// `clients` threads upload for the warm-up and the measured time; only uploads that start in
// the measured time count.
Figures Load(Backend& backend, std::size_t clients) {
    const std::string url = backend.Service().BaseUrl() + "partial-online-data";
    const Clock::time_point start = Clock::now();
    const Clock::time_point measureFrom = start + WARM_UP;
    const Clock::time_point end = measureFrom + MEASURED;
    // One list per thread, sized up front, so the threads append without a lock. They are merged
    // only after the joins.
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<std::size_t> failed{0};
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // No two threads share a player, so its index can advance without a lock and its
            // entries go out in order.
            Player& player = backend.Players()[c];
            CURL* curl = curl_easy_init();
            std::string answer;
            for (;;) {
                const Clock::time_point sent = Clock::now();
                if (sent >= end) break;
                const json entry = {{"mutation_index", player.nextIndex},
                                    {"object_type", "bank"},
                                    {"parameters",
                                     {{"type", "transaction"},
                                      {"amount", 1},
                                      {"description", "bench"},
                                      {"currency_code", "coins"}}}};
                const json args = {{"queue", json::array({entry})},
                                   {"returned_object_types", json::array({"bank"})}};
                const std::string body = Payload(url, args, player.id, player.key,
                                                 "bench-" + std::to_string(++g_uploads))
                                             .dump();
                const long status = Post(curl, url + "?auth_player_id=" + player.id, body, answer);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                // The index moves on only after a 200. After any other outcome the next entry uses
                // the same index again, under a new request id.
                if (status == 200) {
                    ++player.nextIndex;
                } else if (sent >= measureFrom) {
                    ++failed;
                }
                if (sent >= measureFrom) latencies[c].push_back(ms);
            }
            curl_easy_cleanup(curl);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<double> all;
    for (const auto& samples : latencies)
        all.insert(all.end(), samples.begin(), samples.end());
    Figures figures;
    // Both numbers cover the measured window only, and each failure counted there also left a
    // latency, so the subtraction cannot go below zero. With 3,000 samples and 30 failures this is
    // 2,970 / 1.5 = 1,980 a second.
    figures.perSecond =
        static_cast<double>(all.size() - failed) / std::chrono::duration<double>(MEASURED).count();
    figures.p50Ms = Percentile(all, 0.50);
    figures.p99Ms = Percentile(all, 0.99);
    figures.failed = failed;
    return figures;
}

// Sorts its own copy. With the usual three rounds this is the middle value; for an even count it
// is the upper of the two middle ones.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void JournalUploads(benchmark::State& state) {
    const auto clients = static_cast<std::size_t>(state.range(0));
    const bool onDisk = state.range(1) != 0;
    Backend& backend = Shared(onDisk);
    std::vector<double> quietRate, quietP99, quietP50, slowRate, slowP99, slowP50;
    std::size_t failed = 0;
    // Starts at the full number and keeps the lowest count seen at the end of a slow round. A
    // figure well under 1,000 means the slow rows ran beside fewer peers than intended.
    double slowOpen = SLOW_PEERS;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            const Figures quiet = Load(backend, clients);
            quietRate.push_back(quiet.perSecond);
            quietP50.push_back(quiet.p50Ms);
            quietP99.push_back(quiet.p99Ms);
            failed += quiet.failed;
            if (onDisk) continue;
            // Lives for the rest of this round only: its destructor closes the connections before
            // the next quiet load starts.
            SlowPeers peers(backend.Service().Port(), SLOW_PEERS);
            const Figures slow = Load(backend, clients);
            slowOpen = std::min(slowOpen, static_cast<double>(peers.Open()));
            slowRate.push_back(slow.perSecond);
            slowP50.push_back(slow.p50Ms);
            slowP99.push_back(slow.p99Ms);
            failed += slow.failed;
        }
    }
    state.counters["quiet_per_s"] = Median(quietRate);
    state.counters["quiet_p50_ms"] = Median(quietP50);
    state.counters["quiet_p99_ms"] = Median(quietP99);
    state.counters["failed"] = static_cast<double>(failed);
    // The disk row has no slow rounds, so its slow lists are empty and it reports the quiet
    // figures alone.
    if (onDisk) return;
    state.counters["slow_per_s"] = Median(slowRate);
    state.counters["slow_p50_ms"] = Median(slowP50);
    state.counters["slow_p99_ms"] = Median(slowP99);
    state.counters["slow_open"] = slowOpen;
    // Above 1 means the slow peers lengthen the tail: 12 ms beside them against 8 ms without gives
    // 1.5. For the rate below, the bad direction is under 1. Both are left out when the quiet
    // figure is 0.
    if (Median(quietP99) > 0)
        state.counters["p99_slow_vs_quiet"] = Median(slowP99) / Median(quietP99);
    if (Median(quietRate) > 0)
        state.counters["slow_vs_quiet_rate"] = Median(slowRate) / Median(quietRate);
}

// Signed bank reads a second from `clients` threads, each with its own player; `reuse` off
// opens a fresh connection for every call.
double Reads(Backend& backend, std::size_t clients, bool reuse) {
    const std::string url = backend.Service().BaseUrl() + "bank";
    const Clock::time_point measureFrom = Clock::now() + WARM_UP;
    const Clock::time_point end = measureFrom + MEASURED;
    std::atomic<std::size_t> answered{0};
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            const Player& player = backend.Players()[c];
            CURL* curl = curl_easy_init();
            std::string answer;
            for (;;) {
                const Clock::time_point sent = Clock::now();
                if (sent >= end) break;
                // Built anew for each call, because the signed text contains the current time.
                const json payload =
                    Payload(url, {{"limit", 1000}, {"sort_by", "new"}}, player.id, player.key);
                std::string query;
                for (const auto& [name, value] : payload.items()) {
                    // Strings go in as they are, since dump would put JSON quotes around them;
                    // other values use their JSON text, so utc_offset becomes "0". The escaping is
                    // needed because request_data is itself JSON, full of quotes and braces.
                    const std::string text =
                        value.is_string() ? value.get<std::string>() : value.dump();
                    char* escaped =
                        curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
                    query += (query.empty() ? "?" : "&") + name + "=" + escaped;
                    curl_free(escaped);
                }
                answer.clear();
                // curl copies the URL, so the temporary string may go right after this call.
                curl_easy_setopt(curl, CURLOPT_URL, (url + query).c_str());
                curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
                curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
                curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
                // Set to 1, curl closes the connection after the transfer, and the next call on
                // the same handle has to connect again. The handle itself is kept in both modes,
                // so the two differ only in the connection.
                curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, reuse ? 0L : 1L);
                curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
                long status = 0;
                if (curl_easy_perform(curl) == CURLE_OK)
                    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
                // Failed calls are not reported separately; they only lower the rate.
                if (status == 200 && sent >= measureFrom) ++answered;
            }
            curl_easy_cleanup(curl);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return static_cast<double>(answered) / std::chrono::duration<double>(MEASURED).count();
}

// Kept and closed rounds alternate, so a change in the machine's load during the run touches both
// medians.
void CheapCalls(benchmark::State& state) {
    Backend& backend = Shared(false);
    std::vector<double> kept, closed;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            kept.push_back(Reads(backend, 20, true));
            closed.push_back(Reads(backend, 20, false));
        }
    }
    state.counters["keepalive_per_s"] = Median(kept);
    state.counters["close_per_s"] = Median(closed);
    if (Median(closed) > 0) state.counters["keepalive_vs_close"] = Median(kept) / Median(closed);
}

// One iteration already holds six load runs of about 1.8 s, some 11 s in all, and the repetition
// is in ROUNDS. The work happens in other threads, so real time is used and not the CPU time of
// this one. The counters are the result; the reported time is just the length of the run.
BENCHMARK(CheapCalls)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A ratio near 1 means the total rate holds with ten times the clients; under 1, the extra clients
// cost throughput. 200 is also the number of players, so this row uses every one of them.
void SignedReads(benchmark::State& state) {
    Backend& backend = Shared(false);
    std::vector<double> few, many;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            few.push_back(Reads(backend, 20, true));
            many.push_back(Reads(backend, 200, true));
        }
    }
    state.counters["clients_20_per_s"] = Median(few);
    state.counters["clients_200_per_s"] = Median(many);
    if (Median(few) > 0) state.counters["readers_200_vs_20"] = Median(many) / Median(few);
}

BENCHMARK(SignedReads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The order of the values must match JournalUploads, which reads the client count from range(0)
// and the disk flag from range(1).
BENCHMARK(JournalUploads)
    ->ArgNames({"clients", "disk"})
    ->Args({20, 0})
    ->Args({200, 0})
    ->Args({20, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Stop of a second service while 1,000 peers trickle request heads into it.
void StopBesideSlowPeers(benchmark::State& state) {
    // This benchmark does not go through Shared, so when it is run alone nothing else has raised
    // the limit.
    RaiseFileLimit();
    for (auto _ : state) {
        // Starting the service and connecting the peers stays out of the reported time.
        state.PauseTiming();
        ::Backend::Service service;
        ::Backend::ServiceOptions options;
        options.logSink = [](std::string_view) {};
        if (!service.Start(options)) std::abort();
        SlowPeers peers(service.Port(), SLOW_PEERS);
        // A connect succeeds as soon as the system has queued the connection, before the service
        // has accepted it. Waiting for the service's own count makes sure Stop meets all 1,000.
        // The loop has no time limit, so the service must admit that many.
        while (service.OpenConnections() < SLOW_PEERS)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
        service.Stop();
    }
}
// Each iteration builds its own service and peers, and the reported time is the mean of the three.
BENCHMARK(StopBesideSlowPeers)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
