/*
 * Keeps each consent answer in the core's save data and carries it to the backend. Every upload
 * ends in Send, which holds the id in s_queued until one of its two callbacks comes. The saved
 * unsent mark outlives the process while the queued set does not, and QueueUnsent looks at both to
 * decide what still has to go. Without a core the reads give their defaults and the stores do
 * nothing.
 */
#include "services/gdpr/GDPRAnswers.h"

#include "core/SaveData/Buckets/BucketGDPR.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "server/Requests/GDPRServer.h"

namespace ZBGDPR {

namespace {

constexpr const char* CATEGORY = "gdpr";

using Bucket = ZBCore::SaveData::BucketGDPR;

ZBCore::Ziroduzi::CoreAccess* Core() {
    return ZBCore::Ziroduzi::Core();
}

}  // namespace

std::int32_t GDPRAnswers::ReadAgreed(const std::string& consentId) {
    auto* core = Core();
    return core ? core->GetInt(Bucket::AGREED, NEVER_STORED, consentId) : NEVER_STORED;
}

std::int64_t GDPRAnswers::ReadTime(const std::string& consentId) {
    auto* core = Core();
    return core ? core->GetLong(Bucket::TIME_AGREED, 0, consentId) : 0;
}

bool GDPRAnswers::IsUnsent(const std::string& consentId) {
    auto* core = Core();
    return core && core->GetInt(Bucket::UNSENT, 0, consentId) == 1;
}

bool GDPRAnswers::IsQueued(const std::string& consentId) {
    return s_queued.contains(consentId);
}

void GDPRAnswers::StoreAndUpload(ZBServer::Requests::GDPRServer& server,
                                 const std::string& consentId, bool agreed, std::int64_t time) {
    if (auto* core = Core()) {
        core->SetInt(Bucket::AGREED, agreed ? 1 : 0, consentId);
        core->SetLong(Bucket::TIME_AGREED, time, consentId);
        core->SetInt(Bucket::UNSENT, 1, consentId);
        core->SaveBucketData();
    }
    Platform::Log::Info(CATEGORY, "answer for {} stored: {} at {}", consentId,
                        agreed ? "consented" : "refused", time);
    Send(server, consentId, agreed, time);
}

void GDPRAnswers::StoreRevoked(const std::string& consentId) {
    auto* core = Core();
    if (!core) return;
    core->SetInt(Bucket::AGREED, 0, consentId);
    core->SetLong(Bucket::TIME_AGREED, 0, consentId);
    // With the mark gone, QueueUnsent will not send the revoked state as if the player had
    // refused.
    core->SetInt(Bucket::UNSENT, 0, consentId);
    core->SaveBucketData();
}

void GDPRAnswers::Upload(ZBServer::Requests::GDPRServer& server, const std::string& consentId,
                         bool agreed, std::int64_t time) {
    Send(server, consentId, agreed, time);
}

void GDPRAnswers::QueueUnsent(ZBServer::Requests::GDPRServer& server,
                              const std::vector<std::string>& consentIds) {
    for (const std::string& id : consentIds) {
        if (id.empty() || !IsUnsent(id) || IsQueued(id)) continue;
        const std::int32_t agreed = ReadAgreed(id);
        // A mark without an answer is passed over: -1 would otherwise go out as a refusal, since
        // only 1 counts as agreed.
        if (agreed == NEVER_STORED) continue;
        Send(server, id, agreed == 1, ReadTime(id));
    }
}

void GDPRAnswers::Send(ZBServer::Requests::GDPRServer& server, const std::string& consentId,
                       bool agreed, std::int64_t time) {
    // Goes in before the request, so that a callback run at once finds the id to erase. The other
    // way round the id would stay in the set and keep QueueUnsent from sending it for the rest of
    // the run.
    s_queued.insert(consentId);
    server.UpdateGDPRAgreed(
        consentId, agreed, time,
        [consentId, agreed, time] {
            s_queued.erase(consentId);
            // Only the answer that went clears the mark: a newer one still has to go.
            auto* core = Core();
            // A refusal at time 1000 is on its way when the player agrees at 2000: on its delivery
            // the stored 2000 differs from 1000, so the mark stays for the newer answer.
            if (!core || !IsUnsent(consentId) || ReadTime(consentId) != time ||
                ReadAgreed(consentId) != (agreed ? 1 : 0))
                return;
            core->SetInt(Bucket::UNSENT, 0, consentId);
            core->SaveBucketData();
            Platform::Log::Info(CATEGORY, "answer for {} delivered", consentId);
        },
        [consentId] { s_queued.erase(consentId); });
}

}  // namespace ZBGDPR
