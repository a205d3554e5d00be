#pragma once

#include "core/Services/IServer.h"
#include "core/json/JsonTable.h"
#include "core/json/JsonValue.h"
#include "server/Request.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TestSupport {

// A backend client that sends nothing: it keeps every queued request with its callbacks, for the
// test to look into and answer as it likes, and notes each call in order ("queue <endpoint>",
// "write-out", "pause", ...). Its identifiers and environment are the test's to set.
class FakeServer final : public ZBCore::Services::IServer {
public:
    struct Queued {
        std::shared_ptr<ZBServer::Request> request;
        std::string groupId;
        ErrorCallback error;
        FinishedCallback finished;
        CacheCallback cache;
        std::int64_t cacheTimeout = -1;
        float responseTimeout = 0;
        // Set by whoever answered it (a test's helper, Refuse), so it is answered once.
        bool answered = false;

        const std::string& Endpoint() const { return request->endpoint; }
        // A top-level argument of the request; null when it has none.
        const JsonValue* Arg(std::string_view key) const {
            return request ? request->requestData.args.Find(key) : nullptr;
        }
        // Answers with the backend's error table: that code and status.
        void Refuse(std::int32_t code, const std::string& status) {
            answered = true;
            JsonTable table;
            table.Set("code", JsonValue(code));
            table.Set("status", JsonValue(status));
            if (error) error(table);
        }
    };

    std::string QueueRequest(std::shared_ptr<ZBServer::Request> request, const std::string& groupId,
                             ErrorCallback errorCallback, FinishedCallback finishedCallback,
                             CacheCallback cacheCallback, std::int64_t cacheTimeout,
                             float responseTimeout) override {
        Note("queue " + (request ? request->endpoint : std::string("(no request)")));
        if (refuseIf && request && refuseIf(*request)) {
            Queued refusedRequest;
            refusedRequest.error = std::move(errorCallback);
            refusedRequest.Refuse(-103, "No player");
            return "refused-" + std::to_string(++refused);
        }
        Queued& q = queued.emplace_back();
        q.request = std::move(request);
        q.groupId = groupId;
        q.error = std::move(errorCallback);
        q.finished = std::move(finishedCallback);
        q.cache = std::move(cacheCallback);
        q.cacheTimeout = cacheTimeout;
        q.responseTimeout = responseTimeout;
        if (onQueued) onQueued(q);
        return "key-" + std::to_string(queued.size());
    }
    void WriteOutCache(bool threaded) override {
        ++cacheWrites;
        Note(threaded ? "write-out threaded" : "write-out");
        if (onWriteOut) onWriteOut(threaded);
    }
    bool IsCurrentEnvironmentLive() const override { return live; }
    std::string GetAuthPlayerId() const override { return playerId; }
    std::string GetAuthInstallId() const override { return installId; }
    std::string GetAuthGameEditionId() const override { return gameEditionId; }
    void DoOnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void DoOnApplicationQuit() override { Note("quit"); }

    // The requests queued to `endpoint`, in order.
    std::vector<Queued*> To(const std::string& endpoint) {
        std::vector<Queued*> out;
        for (Queued& q : queued)
            if (q.request && q.request->endpoint == endpoint) out.push_back(&q);
        return out;
    }
    // The endpoint of every queued request, in order.
    std::vector<std::string> Endpoints() const {
        std::vector<std::string> out;
        for (const Queued& q : queued)
            out.push_back(q.request ? q.request->endpoint : std::string());
        return out;
    }

    // A deque, so that a request a test holds stays put while more are queued.
    std::deque<Queued> queued;
    std::vector<std::string> journal;
    int cacheWrites = 0;
    // Runs inside QueueRequest once the request is kept (a cache or a refusal that answers at
    // once, a look at what was on disk by then).
    std::function<void(Queued&)> onQueued;
    // Runs inside WriteOutCache.
    std::function<void(bool threaded)> onWriteOut;
    // When set and true for a request, it is answered at once with the backend's error for a
    // missing player and not kept, as the real client does while no player id exists.
    std::function<bool(const ZBServer::Request&)> refuseIf;
    int refused = 0;
    // Where the notes go besides the journal (one shared with other stand-ins, say).
    std::function<void(const std::string&)> onNote;

    bool live = true;
    std::string playerId = "player-7";
    std::string installId = "install-1";
    std::string gameEditionId = "android";

private:
    void Note(const std::string& line) {
        if (onNote) onNote(line);
        journal.push_back(line);
    }
};

}  // namespace TestSupport
