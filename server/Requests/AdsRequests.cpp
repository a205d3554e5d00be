#include "server/Requests/AdsRequests.h"

namespace ZBServer::Requests {

void AdsRequests::MopubILDROptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    args.Set("vendor_id", JsonValue(m_vendorID));
    args.Set("ildr_response", JsonValue(m_impressionData));
    args.Set("device_time_ms", JsonValue(m_deviceTime));
    args.Set("client_unique_id", JsonValue(m_adUniqueID));
}

std::string AdsRequests::MopubILRD(const MopubILDROptions& options, ErrorCallback errorCallback,
                                   FinishedCallback successCallback) {
    auto request = MakeRequest("POST", MOPUB_IMPRESSIONS, options);
    // Kept in the cache file until it is answered: an impression shown offline goes later.
    request->retryRequestFromDisk = true;
    return AddRequest(std::move(request), options, std::move(errorCallback),
                      std::move(successCallback), {});
}

}  // namespace ZBServer::Requests
