/*
 * Turns consent answers into a PUT that can be retried from disk. The options write the
 * "consent_list" argument, while Update builds the request from them and queues it.
 */
#include "server/Requests/GDPR.h"

namespace ZBServer::Requests {

void GDPR::GDPROptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    JsonList list;
    for (const auto& element : m_consentList) {
        // Null elements are skipped; if nothing remains, an empty "consent_list" is still set.
        if (element) list.Add(JsonValue(element->GenerateHashTable(true)));
    }
    args.Set("consent_list", JsonValue(std::move(list)));
}

std::string GDPR::Update(const GDPROptions& options, ErrorCallback errorCallback,
                         FinishedCallback successCallback, CacheCallback cacheCallback) {
    auto request = MakeRequest("PUT", ENDPOINT, options);
    request->action = ACTION;
    request->retryRequestFromDisk = true;
    request->ignoreFrozenRequestsFlag = true;
    // Group "" and no cache time-out, whatever the options say.
    BaseOptions queued;
    // This affects queueing alone: the request itself was already built from the caller's options.
    queued.requestGroupId.clear();
    queued.cacheTimeOut = 0;
    return AddRequest(std::move(request), queued, std::move(errorCallback),
                      std::move(successCallback), std::move(cacheCallback));
}

}  // namespace ZBServer::Requests
