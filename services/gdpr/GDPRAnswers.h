#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ZBServer::Requests {
class GDPRServer;
}

namespace ZBGDPR {

// The consent answers kept in the core's "GDPR" bucket, by consent id, and
// their road to the backend. An answer is stored with an unsent mark in the
// same bucket save, so one given offline, before the player exists, or just
// before the process is killed is still known at the next start; the mark
// goes (saved at once) when the backend took that very answer. Marked
// answers are queued again at start-up and for a new player, unless one is
// on its way already.
class GDPRAnswers {
public:
    static constexpr std::int32_t NEVER_STORED = -1;

    // 1 agreed, 0 refused, NEVER_STORED.
    static std::int32_t ReadAgreed(const std::string& consentId);
    static bool Agreed(const std::string& consentId) { return ReadAgreed(consentId) == 1; }
    // 0 when none is stored.
    static std::int64_t ReadTime(const std::string& consentId);
    static bool IsUnsent(const std::string& consentId);
    // An upload of this id is waiting for its answer in this run.
    static bool IsQueued(const std::string& consentId);

    // Stores the answer, its time and the unsent mark, saves once, uploads.
    static void StoreAndUpload(ZBServer::Requests::GDPRServer& server, const std::string& consentId,
                               bool agreed, std::int64_t time);
    // The administrative reset: false at time 0, saved; nothing is uploaded.
    static void StoreRevoked(const std::string& consentId);
    // Uploads an answer as it stands (reconciliation, the device state: both are
    // worked out again every run, so they carry no mark).
    static void Upload(ZBServer::Requests::GDPRServer& server, const std::string& consentId,
                       bool agreed, std::int64_t time);
    // Queues the stored answer of each marked id that is not on its way.
    static void QueueUnsent(ZBServer::Requests::GDPRServer& server,
                            const std::vector<std::string>& consentIds);

    // Forgets what is on its way (tests; a new process).
    static void Reset() { s_queued.clear(); }

private:
    static void Send(ZBServer::Requests::GDPRServer& server, const std::string& consentId,
                     bool agreed, std::int64_t time);

    static inline std::set<std::string> s_queued;
};

}  // namespace ZBGDPR
