/*
 * Describes the consent and rating classes to the engine's registry and gives the core the two
 * factories that build their managers. RegisterGDPRTypes is the entry: it hands over RegisterNow,
 * which calls the RegisterType of each class, and sets the factories. The strings are the names
 * the registry knows the members by, so renaming a member in C++ must leave its string alone or
 * data written with the old name no longer fits.
 */
#include "services/gdpr/GDPRTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/DataAssets.h"
#include "services/gdpr/GDPRData.h"
#include "services/gdpr/GDPRManager.h"
#include "services/gdpr/PopUpGDPR.h"
#include "services/gdpr/RatePopUp.h"
#include "services/gdpr/RatingsManager.h"

void ZBGDPR::GDPRData::RegisterType() {
    // The nested type needs an entry of its own, because the bodyLinks field below holds a list of
    // such objects.
    Engine::ComponentRegistry::RegisterData<BodyLink>(BodyLink::TYPE_NAME)
        .Field("bodyKey", &BodyLink::bodyKey)
        .Field("linkKey", &BodyLink::linkKey)
        .Field("link", &BodyLink::link);
    Engine::ComponentRegistry::RegisterData<GDPRData>(TYPE_NAME)
        .Field("revokeConsentIosKey", &GDPRData::revokeConsentIosKey)
        .Field("revokeConsentAndroidKey", &GDPRData::revokeConsentAndroidKey)
        .Field("titleKey", &GDPRData::titleKey)
        .Field("footerKey", &GDPRData::footerKey)
        .Field("bodyLinks", &GDPRData::bodyLinks)
        .Field("version", &GDPRData::version)
        .Field("acceptButton", &GDPRData::acceptButton)
        .Field("privacyPolicyVersion", &GDPRData::privacyPolicyVersion);
}

void ZBGDPR::GDPRInterface::RegisterType() {
    Engine::ComponentRegistry::Register<GDPRInterface>(TYPE_NAME)
        .Field("m_gdprData", &GDPRInterface::m_gdprData)
        .Field("m_prefabGDPR", &GDPRInterface::m_prefabGDPR);
}

// Each call loads the asset anew; the manager calls it once in Initialise and keeps the result. An
// empty path and a failed load both give null, and without data the manager neither shows the
// pop-up nor reports consent.
std::shared_ptr<const ZBGDPR::GDPRData> ZBGDPR::GDPRInterface::GetGDPRData() const {
    if (m_gdprData.empty()) return nullptr;
    auto data = Engine::DataAssets::Load<GDPRData>(m_gdprData);
    // The loaded object is moved into shared, constant storage, so its texts are not copied and
    // its holders cannot change the policy.
    return data ? std::make_shared<const GDPRData>(std::move(*data)) : nullptr;
}

// The paragraph links have no method here, since PopUpGDPR::BindLink attaches their handler in
// code with the address it should open.
void ZBGDPR::PopUpGDPR::RegisterType() {
    Engine::ComponentRegistry::Register<PopUpGDPR>(TYPE_NAME)
        .Field("m_title", &PopUpGDPR::m_title)
        .Field("m_body", &PopUpGDPR::m_body)
        .Field("m_link", &PopUpGDPR::m_link)
        .Field("m_footer", &PopUpGDPR::m_footer)
        .Field("m_selectAcceptCheck", &PopUpGDPR::m_selectAcceptCheck)
        .Field("m_textGroup", &PopUpGDPR::m_textGroup)
        .Field("m_tick", &PopUpGDPR::m_tick)
        .Field("m_ok", &PopUpGDPR::m_ok)
        .Field("m_textOk", &PopUpGDPR::m_textOk)
        .Field("m_acceptGroup", &PopUpGDPR::m_acceptGroup)
        .Field("m_revokeGroup", &PopUpGDPR::m_revokeGroup)
        .Field("m_noThanks", &PopUpGDPR::m_noThanks)
        .Method("Close", &PopUpGDPR::Close)
        .Method("OnClosedPopUpPressed", &PopUpGDPR::OnClosedPopUpPressed)
        .Method("OnTickPressed", &PopUpGDPR::OnTickPressed)
        .Method("OnAgreePressed", &PopUpGDPR::OnAgreePressed)
        .Method("OnAcceptPressed", &PopUpGDPR::OnAcceptPressed)
        .Method("OnNoThanksPressed", &PopUpGDPR::OnNoThanksPressed);
}

// The rating classes are registered beside the consent ones, so a single start-up call covers both
// namespaces.
void ZBRating::RatingInterface::RegisterType() {
    Engine::ComponentRegistry::Register<RatingInterface>(TYPE_NAME).Field(
        "m_prefabRatingPopUp", &RatingInterface::m_prefabRatingPopUp);
}

void ZBRating::RatePopUp::RegisterType() {
    Engine::ComponentRegistry::Register<RatePopUp>(TYPE_NAME)
        .Field("m_stars", &RatePopUp::m_stars)
        .Field("m_title", &RatePopUp::m_title)
        .Field("m_content", &RatePopUp::m_content)
        .Field("m_buttonText", &RatePopUp::m_buttonText)
        .Field("m_button", &RatePopUp::m_button)
        .Field("m_closeButton", &RatePopUp::m_closeButton)
        .Field("m_lockInputLayer", &RatePopUp::m_lockInputLayer)
        .Method("Close", &RatePopUp::Close)
        .Method("OnClosedPopUpPressed", &RatePopUp::OnClosedPopUpPressed)
        .Method("OnStarPressed", &RatePopUp::OnStarPressed)
        .Method("OnConfirmPressed", &RatePopUp::OnConfirmPressed)
        .Method("OnNotNowPressed", &RatePopUp::OnNotNowPressed)
        .Method("OpenReviewPage", &RatePopUp::OpenReviewPage);
}

namespace ZBGDPR {

namespace {
// Gathers the five registrations into one function, so the registry needs just one entry for this
// layer.
void RegisterNow() {
    GDPRData::RegisterType();
    GDPRInterface::RegisterType();
    PopUpGDPR::RegisterType();
    ZBRating::RatingInterface::RegisterType();
    ZBRating::RatePopUp::RegisterType();
}
}  // namespace

void RegisterGDPRTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);

    auto& f = ZBCore::ServiceFactories::Get();
    f.buildGDPRManager = [](Engine::Component* del) {
        // The manager is initialised before it is returned, so whoever receives it already has one
        // with its request service and subscriptions in place.
        auto manager = std::make_unique<GDPRManager>();
        // Component does not derive from the delegate interface, so the cast goes through the
        // concrete class, which derives from both. A null or foreign component gives null:
        // Initialise then still subscribes and tests the region, but reads no policy.
        manager->Initialise(Engine::Ref<IGDPRDelegate>(dynamic_cast<GDPRInterface*>(del)));
        return manager;
    };
    f.buildRatingsManager = [](Engine::Component* del) {
        auto manager = std::make_unique<ZBRating::RatingsManager>();
        // Same path as above, with the rating prompt's own interface object.
        manager->Initialise(
            Engine::Ref<ZBRating::IRatingDelegate>(dynamic_cast<ZBRating::RatingInterface*>(del)));
        return manager;
    };
}

}  // namespace ZBGDPR
