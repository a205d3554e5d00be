#include "server/Requests/GDPRServer.h"

#include "server/Requests/GDPR.h"

namespace ZBServer::Requests {

GDPRServer::GDPRServer() : BaseServer(CLASS_NAME) {}

void GDPRServer::UpdateGDPRAgreed(const std::string& version, bool agreed, std::int64_t time) {
    SendUpdatedGDPRAgreed(version, agreed, time);
}

void GDPRServer::UpdatePrivacyPolicyAgreed(const std::string& version, bool agreed,
                                           std::int64_t time) {
    SendUpdatedGDPRAgreed(version, agreed, time);
}

void GDPRServer::SendUpdatedGDPRAgreed(const std::string& version, bool agreed, std::int64_t time) {
    auto element = std::make_shared<GDPRConsentRecord::Element>();
    element->consentID = version;
    element->status =
        agreed ? GDPRConsentRecord::Element::CONSENTED : GDPRConsentRecord::Element::REFUSED;
    element->deviceTime = time;
    GDPR::GDPROptions options;
    options.m_consentList.push_back(std::move(element));
    GDPR::Update(
        options, [](const JsonTable&) { GDPRError(); },
        [](ResponseObjectHandler&) { GDPRSuccess(); }, {});
}

}  // namespace ZBServer::Requests
