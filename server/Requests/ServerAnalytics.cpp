/*
 * Uploads collected events as a POST. Send has MakeRequest write the arguments through UpdateArgs,
 * then sets the retry and freeze flags before queueing.
 */
#include "server/Requests/ServerAnalytics.h"

namespace ZBServer::Requests {

void ServerAnalytics::AnalyticsOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    // The method is const, so the events are copied and the options keep their list.
    args.Set("events", JsonValue(m_events));
    if (m_forceRecordAnalytics) args.Set("force_record_analytics", JsonValue(true));
}

std::string ServerAnalytics::Send(const AnalyticsOptions& requestOptions,
                                  ErrorCallback errorCallback, FinishedCallback successCallback) {
    auto request = MakeRequest("POST", ENDPOINT, requestOptions);
    request->retryRequestFromDisk = true;
    request->ignoreFrozenRequestsFlag = true;
    return AddRequest(std::move(request), requestOptions, std::move(errorCallback),
                      std::move(successCallback), {});
}

}  // namespace ZBServer::Requests
