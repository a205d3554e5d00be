/*
 * Holds what the ad formats share: the provider and promotion manager, the waterfall lookup, ad
 * ids and the sending of ad records. The format supplies the varying parts through virtual
 * methods: SendVessilAdEvent asks it for a schema and an id, and GetProvidersWaterfall asks it to
 * pick its list from the settings section. The on-screen flag and the id clock are static, so
 * every format sees the same ones.
 */
#include "services/ads/AdSystemBase.h"

#include "core/Analytics/AdNoFillSchema.h"
#include "core/Analytics/AdSchema.h"
#include "core/Services/IPromotion.h"
#include "core/Utils/Encryption.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/engine/Random.h"
#include "settings/GameSettings.h"

#include <limits>

namespace ZBAds {

namespace {
// A function-local static is built on first use, so it does not depend on the start-up order of
// other statics. It is returned by reference so that SetEpochClock replaces the stored clock
// itself.
std::function<std::int64_t()>& EpochClock() {
    static std::function<std::int64_t()> s_clock;
    return s_clock;
}
}  // namespace

std::string AdSystemBase::GenerateUniqueAdId(const std::string& prefix) {
    const std::int64_t now =
        EpochClock() ? EpochClock()() : ZBCore::Utils::TimeUtils::GetEpochTimeMills();
    const int draw = Engine::Random::Range(0, std::numeric_limits<int>::max());
    // The parts are joined without separators: a clock of 1000 and a draw of 7 put "10007" after
    // the hash.
    return ZBCore::Utils::Encryption::CalculateMD5Hash(prefix) + std::to_string(now) +
           std::to_string(draw);
}

void AdSystemBase::SetEpochClock(std::function<std::int64_t()> clock) {
    EpochClock() = std::move(clock);
}

void AdSystemBase::ResetClassState() {
    // Static state would otherwise carry over from one test into the next.
    s_isAdShowing = false;
    EpochClock() = nullptr;
}

std::string AdSystemBase::GetMediatorName(bool isXPromo) const {
    // Tested before the provider, so a promotion has its name even when no provider was chosen.
    if (isXPromo) return ZEMBRA_XPROMO_ANALYTICS_NAME;
    return m_adsProvider ? m_adsProvider->GetProviderName() : std::string();
}

std::optional<ZBCore::Services::IXPromoManager::ProviderBid> AdSystemBase::BidAgainstProvider(
    bool rewarded) const {
    // None means there is no provider at all; a provider with nothing waiting still gives a bid
    // holding the revenue it reports.
    if (!m_adsProvider) return std::nullopt;
    return ZBCore::Services::IXPromoManager::ProviderBid{
        rewarded ? m_adsProvider->GetPendingRewardedRevenue()
                 : m_adsProvider->GetPendingInterstitialRevenue()};
}

bool AdSystemBase::IsXPromoSimulationMode() const {
    return m_xPromoManager && m_xPromoManager->SimulationMode();
}

void AdSystemBase::SendVessilAdEvent(AdInteraction interaction, bool isXPromo) {
    std::shared_ptr<ZBAnalytics::Analytics::AdSchema> schema = GetNewAdSchema(isXPromo);
    // A format that returns no schema sends no record.
    if (!schema) return;
    SetAdUniqueIDToSchema(isXPromo, *schema);
    // Marks the record as simulated where it applies, so that promotions which only took part in a
    // simulation can be told apart.
    if (isXPromo && m_xPromoManager) {
        schema->SetSimulated(m_xPromoManager->SimulationMode());
        schema->SetImpressionsCount(m_xPromoManager->GetImpressionsCount());
    }
    // There is no default case, so a new interaction needs its own case here or its record goes
    // out without one.
    switch (interaction) {
        case AdInteraction::SHOWN:
            schema->SetInteractionShown();
            break;
        case AdInteraction::CLICKED:
            schema->SetInteractionClicked();
            break;
        case AdInteraction::REWARDED:
            schema->SetInteractionRewarded();
            break;
        case AdInteraction::SKIPPED:
            schema->SetInteractionSkipped();
            break;
        case AdInteraction::CLOSED:
            schema->SetInteractionClosed();
            break;
        case AdInteraction::FAILED:
            schema->SetInteractionFailed();
            break;
    }
    // Without analytics the record is dropped. The schema is moved, so nothing may use it after
    // this line.
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) analytics->AddEvent(std::move(schema));
}

void AdSystemBase::SendNamedEvent(const std::string& name, const std::string& location) {
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->SendEvent(name, "location", location);
}

void AdSystemBase::SendNoFillEvent(const std::string& adUnitFormat) {
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::AdNoFillSchema>(adUnitFormat));
}

void AdSystemBase::Initialise(AdsProviderBase* provider) {
    // Stored before DealProviderAd, which takes no argument and works through this member.
    m_adsProvider = provider;
    m_initialised = true;
    if (m_adsProvider) DealProviderAd();
}

void AdSystemBase::Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo) {
    // Set first, so the manager is already in place when the other overload deals the provider's
    // ad.
    m_xPromoManager = xPromo;
    Initialise(provider);
}

std::optional<std::vector<std::string>> AdSystemBase::GetProvidersWaterfall() const {
    // The access object, the settings document and its section may each be absent, and each
    // absence gives none.
    auto* access = ZBCore::Ziroduzi::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    if (!settings) return std::nullopt;
    const auto* section =
        ZBGameSettings::GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(*settings);
    if (!section) return std::nullopt;
    return GetWaterfallFromAdsPlacementProvider(*section);
}

}  // namespace ZBAds
