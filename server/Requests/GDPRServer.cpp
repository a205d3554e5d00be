/*
 * Sends one consent answer per call through GDPR::Update. The public methods all end in
 * SendUpdatedGDPRAgreed, which fills a single element and wraps the caller's callbacks; two of
 * them pass no callbacks and drop the key.
 */
#include "server/Requests/GDPRServer.h"

#include "server/Requests/GDPR.h"

namespace ZBServer::Requests {

GDPRServer::GDPRServer() : BaseServer(CLASS_NAME) {}

void GDPRServer::UpdateGDPRAgreed(const std::string& version, bool agreed, std::int64_t time) {
    SendUpdatedGDPRAgreed(version, agreed, time);
}

std::string GDPRServer::UpdateGDPRAgreed(const std::string& version, bool agreed, std::int64_t time,
                                         std::function<void()> delivered,
                                         std::function<void()> failed) {
    return SendUpdatedGDPRAgreed(version, agreed, time, std::move(delivered), std::move(failed));
}

void GDPRServer::UpdatePrivacyPolicyAgreed(const std::string& version, bool agreed,
                                           std::int64_t time) {
    // Builds the same request as UpdateGDPRAgreed, so only the version text, sent as "consent_id",
    // can tell the two kinds of consent apart.
    SendUpdatedGDPRAgreed(version, agreed, time);
}

std::string GDPRServer::SendUpdatedGDPRAgreed(const std::string& version, bool agreed,
                                              std::int64_t time, std::function<void()> delivered,
                                              std::function<void()> failed) {
    auto element = std::make_shared<GDPRConsentRecord::Element>();
    element->consentID = version;
    element->status =
        agreed ? GDPRConsentRecord::Element::CONSENTED : GDPRConsentRecord::Element::REFUSED;
    element->deviceTime = time;
    GDPR::GDPROptions options;
    options.m_consentList.push_back(std::move(element));
    // The lambdas own the moved callbacks and do not capture this, so they can run after the
    // server object is gone and need no CallbackGuard.
    return GDPR::Update(
        options,
        [failed = std::move(failed)](const JsonTable&) {
            GDPRError();
            // Calling an empty std::function throws, hence the test here and in the success
            // callback.
            if (failed) failed();
        },
        [delivered = std::move(delivered)](ResponseObjectHandler&) {
            GDPRSuccess();
            if (delivered) delivered();
        },
        {});
}

}  // namespace ZBServer::Requests
